// The panel's icon in the notification area: idle or recording image,
// tooltip = the panel's caption, a press on it brings the panel back.
#pragma once

#include "platform/framework/notify_icon.h"

// The one icon record of the program; every call fills and hands on this.
extern platform::NOTIFYICONDATAA trayIconData;

// Adds (NIM_ADD) or changes (NIM_MODIFY) the icon of window to the icon
// resource iconId, with the window's caption read afresh as tooltip.
void updateTrayIcon(HWND window, UINT iconId, DWORD action);

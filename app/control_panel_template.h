// The control panel as a dialog template: a small fixed dialog at the
// top-left corner of the screen with Start, Stop and Help, the two hotkeys
// (a modifier list, "+" and a key list each), the frame-rate list and the
// three check boxes.
#pragma once

#include "platform/framework/dialog_template.h"

extern const platform::DialogTemplate controlPanelTemplate;

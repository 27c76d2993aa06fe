// Identifiers of the panel's controls and of the program's icons.
#pragma once

#include "platform/framework/window_messages.h"

// Icons (platform::LoadIconA).
constexpr unsigned IDI_PANEL = 128;     // 48x48, blue: the panel, the idle tray icon
constexpr unsigned IDI_RECORDING = 132; // 32x32, red: the tray icon while recording

// Controls of the control panel.
constexpr int IDC_START = 1000;
constexpr int IDC_STOP = 1001;
constexpr int IDC_HELPBTN = 1002;
constexpr int IDC_START_MOD = 1004;
constexpr int IDC_START_KEY = 1005;
constexpr int IDC_STOP_MOD = 1006;
constexpr int IDC_STOP_KEY = 1007;
constexpr int IDC_FRAME_RATE = 1008;
constexpr int IDC_RECORD_SOUND = 1009;
constexpr int IDC_FULL_SCREEN = 1010;
constexpr int IDC_SHOW_CURSOR = 1011;

// The tray icon's callback message.
constexpr UINT WM_TRAYNOTIFY = WM_USER + 1001;

// What the recording thread tells the panel: its first picture is being
// taken (the elapsed time counts from here), and it has ended (the next
// recording may begin).
constexpr UINT WM_PICTURESBEGIN = WM_USER + 1002;
constexpr UINT WM_RECORDINGENDED = WM_USER + 1003;

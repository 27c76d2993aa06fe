/*
 * Describes the control panel as constant data, from which the CrecDlg constructor creates the
 * dialog. Each item gives an ID, kind, style, position, size and text; handlers later reach the
 * controls by these IDs, while the labels share -1.
 */
#include "app/control_panel_template.h"

#include "platform/framework/window_messages.h"
#include "shared/resource_ids.h"

using platform::ControlKind;
using platform::DialogItemTemplate;

namespace {

constexpr DWORD child = WS_CHILD | WS_VISIBLE;
constexpr DWORD button = child | WS_TABSTOP;
// CBS_SORT does not disturb the lists, because CrecDlg fills them with CB_INSERTSTRING, which
// places each entry at the position given. The position matters, as it is what the handlers read
// back.
constexpr DWORD list = child | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD checkBox = child | BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD label = child | SS_LEFT | WS_GROUP;

// In tab order. Positions and sizes in dialog units.
constexpr DialogItemTemplate controlPanelItems[] = {
    {IDC_START, ControlKind::PushButton, button, 21, 13, 53, 17, "开始"},
    {IDC_STOP, ControlKind::PushButton, button, 21, 32, 53, 17, "停止"},
    {IDC_HELPBTN, ControlKind::PushButton, button, 21, 51, 53, 17, "帮助"},
    {IDC_START_MOD, ControlKind::ComboBox, list, 83, 15, 32, 15, nullptr},
    {-1, ControlKind::Static, label, 121, 17, 8, 8, "+"},
    {IDC_START_KEY, ControlKind::ComboBox, list, 133, 15, 32, 15, nullptr},
    {IDC_STOP_MOD, ControlKind::ComboBox, list, 83, 33, 32, 15, nullptr},
    {-1, ControlKind::Static, label, 122, 35, 8, 8, "+"},
    {IDC_STOP_KEY, ControlKind::ComboBox, list, 133, 33, 32, 15, nullptr},
    {IDC_FRAME_RATE, ControlKind::ComboBox, list, 133, 53, 32, 16, nullptr},
    {-1, ControlKind::Static, label, 83, 55, 27, 8, "流畅度"},
    {IDC_RECORD_SOUND, ControlKind::CheckBox, checkBox, 113, 73, 28, 11, "录音"},
    {IDC_FULL_SCREEN, ControlKind::CheckBox, checkBox, 83, 73, 30, 11, "全屏"},
    {IDC_SHOW_CURSOR, ControlKind::CheckBox, checkBox, 141, 73, 28, 11, "鼠标"},
};

} // namespace

// The caption is also the base of the title that checkSingleInstance builds, "Trelvik" becoming
// "Trelvikv1.0", so changing it changes how running copies find each other.
const platform::DialogTemplate controlPanelTemplate{
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
    WS_EX_APPWINDOW,
    0,
    0,
    188,
    101,
    "Trelvik",
    "宋体",
    9,
    controlPanelItems,
};

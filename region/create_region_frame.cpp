/*
 * Brings up the frame window of the capture region. The class has to be registered before the
 * window can be created, and the later steps work on the new handle: the window is shown, its
 * decoration bits are cleared and its tracking timer is started. Messages for the window go to
 * regionFrameProc, named in the class.
 */
#include "region/region_frame.h"

#include "platform/framework/cursors.h"
#include "platform/framework/message_box.h"
#include "platform/framework/plain_window.h"
#include "platform/framework/timers.h"
#include "platform/framework/window_calls.h"
#include "platform/framework/window_class.h"
#include "platform/framework/window_messages.h"

using namespace platform;

namespace {

// Clears the caption, system menu, sizing border and minimise and maximise
// boxes, whatever the platform added at creation.
constexpr LONG undecoratedStyleMask = static_cast<LONG>(0xFF30FFFF);

// The class is registered once per process and reused by later frames.
bool registerFrameClass()
{
    WNDCLASSA windowClass{};
    if (GetClassInfoA(regionFrameName, &windowClass))
        return true;
    // These flags repaint the whole window when its width or height changes.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = regionFrameProc;
    windowClass.hCursor = LoadCursorA(IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(RGB(0, 255, 0));
    windowClass.lpszClassName = regionFrameName;
    return RegisterClassA(&windowClass) != 0;
}

} // namespace

bool createRegionFrame()
{
    if (!registerFrameClass()) {
        AfxMessageBox("window reg error!", MB_OK);
        return false;
    }
    const HWND frame = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOPARENTNOTIFY, regionFrameName,
                                       regionFrameName, WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                       frameStartLeft, frameStartTop, frameStartWidth, frameStartHeight);
    ShowWindow(frame, SW_SHOW);
    UpdateWindow(frame);
    // Masking the style read back keeps the popup, visible and clipping bits: 0x96CF0000 would
    // become 0x96000000.
    SetWindowLongA(frame, GWL_STYLE, GetWindowLongA(frame, GWL_STYLE) & undecoratedStyleMask);
    SetTimer(frame, frameTrackingTimer, frameTrackingPeriod);
    return true;
}

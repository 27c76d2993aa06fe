// The message map of a dialog: one table that routes messages and control
// notifications to the dialog's handlers. Entries are tried in the order of
// the table and the first that matches handles the message; a message that
// no entry takes goes to the default processing.
#pragma once

#include "platform/framework/icons.h"
#include "platform/types/win_types.h"
#include "platform/framework/window_messages.h"

#include <functional>
#include <vector>

namespace platform {

class CDialog;

struct MessageMapEntry {
    UINT message;
    WORD code; // WM_COMMAND only: the notification code
    int id;    // WM_COMMAND only: the control id
    std::function<LRESULT(CDialog&, WPARAM, LPARAM)> handler;

    bool matches(UINT msg, WPARAM wParam) const
    {
        if (msg != message)
            return false;
        return msg != WM_COMMAND || (HIWORD(wParam) == code && LOWORD(wParam) == static_cast<WORD>(id));
    }
};

using MessageMap = std::vector<MessageMapEntry>;

template <class D>
MessageMapEntry mapPaint(void (D::*handler)())
{
    return {WM_PAINT, 0, 0, [handler](CDialog& d, WPARAM, LPARAM) {
                (static_cast<D&>(d).*handler)();
                return LRESULT{0};
            }};
}

template <class D>
MessageMapEntry mapQueryDragIcon(HCURSOR (D::*handler)())
{
    return {WM_QUERYDRAGICON, 0, 0, [handler](CDialog& d, WPARAM, LPARAM) {
                return reinterpret_cast<LRESULT>((static_cast<D&>(d).*handler)());
            }};
}

// A notification (BN_CLICKED, CBN_SELCHANGE) of one control.
template <class D>
MessageMapEntry mapCommand(WORD code, int id, void (D::*handler)())
{
    return {WM_COMMAND, code, id, [handler](CDialog& d, WPARAM, LPARAM) {
                (static_cast<D&>(d).*handler)();
                return LRESULT{0};
            }};
}

// A plain message: the handler takes both parameters and gives the result.
template <class D>
MessageMapEntry mapMessage(UINT message, LRESULT (D::*handler)(WPARAM, LPARAM))
{
    return {message, 0, 0, [handler](CDialog& d, WPARAM wParam, LPARAM lParam) {
                return (static_cast<D&>(d).*handler)(wParam, lParam);
            }};
}

template <class D>
MessageMapEntry mapSysCommand(void (D::*handler)(UINT, LPARAM))
{
    return {WM_SYSCOMMAND, 0, 0, [handler](CDialog& d, WPARAM wParam, LPARAM lParam) {
                (static_cast<D&>(d).*handler)(static_cast<UINT>(wParam), lParam);
                return LRESULT{0};
            }};
}

template <class D>
MessageMapEntry mapTimer(void (D::*handler)(UINT_PTR))
{
    return {WM_TIMER, 0, 0, [handler](CDialog& d, WPARAM wParam, LPARAM) {
                (static_cast<D&>(d).*handler)(static_cast<UINT_PTR>(wParam));
                return LRESULT{0};
            }};
}

} // namespace platform

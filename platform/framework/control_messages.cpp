/*
 * Carries out window messages on Qt widgets by asking each widget for its actual class.
 * sendControlMessage is the entry: it handles texts and check states here and passes list messages
 * to comboMessage. A button or list message sent to the wrong kind of widget falls out of the
 * switch to the error report.
 */
#include "platform/framework/control_messages.h"

#include "platform/kernel/error_report.h"
#include "platform/framework/text_buffers.h"
#include "platform/framework/window_messages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>

namespace platform {

namespace {

QString textOf(QWidget* control)
{
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return combo->currentText();
    return control->windowTitle();
}

// Null text counts as empty. Combo boxes and other widgets are refused, which makes WM_SETTEXT
// return FALSE.
bool setTextOf(QWidget* control, const char* text)
{
    const QString value = QString::fromUtf8(text ? text : "");
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else
        return false;
    return true;
}

LRESULT comboMessage(QComboBox* combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int count = combo->count();
    switch (message) {
    case CB_INSERTSTRING: {
        // -1 appends; the position is kept whatever CBS_SORT says.
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        // With 3 entries, -1 to 3 are accepted: -1 becomes position 3, while 4 gives CB_ERR and
        // leaves the list unchanged.
        if (index < -1 || index > count)
            return CB_ERR;
        const int at = index == -1 ? count : index;
        combo->insertItem(at, QString::fromUtf8(reinterpret_cast<const char*>(lParam)));
        // Inserting into an empty list must not select the new entry.
        if (count == 0)
            combo->setCurrentIndex(-1);
        return at;
    }
    case CB_SETCURSEL: {
        // Raises no selection-change notification; out of range clears the
        // selection and reports CB_ERR.
        const int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        const bool valid = index >= 0 && index < count;
        // setCurrentIndex does not emit activated, the signal the dialog turns into CBN_SELCHANGE,
        // so a handler that sets the selection is not called again.
        combo->setCurrentIndex(valid ? index : -1);
        return valid ? index : CB_ERR;
    }
    case CB_GETCURSEL:
        return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
    }
    return 0;
}

} // namespace

LRESULT sendControlMessage(QWidget* control, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A dialog passes null here for an id it does not hold; that ends quietly, without a report.
    if (!control)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        return setTextOf(control, reinterpret_cast<const char*>(lParam)) ? TRUE : FALSE;
    case WM_GETTEXT:
        return copyToBuffer(textOf(control), reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case BM_GETCHECK:
    case BM_SETCHECK:
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            if (message == BM_SETCHECK) {
                // A value other than BST_CHECKED unchecks. setChecked does not emit clicked, so
                // the dialog gets no WM_COMMAND from it.
                button->setChecked(wParam == static_cast<WPARAM>(BST_CHECKED));
                return 0;
            }
            return button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        }
        break;
    case CB_INSERTSTRING:
    case CB_SETCURSEL:
    case CB_GETCURSEL:
        if (auto* combo = qobject_cast<QComboBox*>(control))
            return comboMessage(combo, message, wParam, lParam);
        break;
    }
    reportError(Service::Framework, "control message 0x%04X not taken by this control", message);
    return 0;
}

} // namespace platform

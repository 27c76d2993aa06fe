// The real control panel in this process, on the harness's display, started
// from a folder that holds x264vfw.dll.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/crec_dlg.h"
#include "platform/framework/icons.h"
#include "platform/desktop/win_app.h"
#include "shared/recording_state.h"
#include "shared/resource_ids.h"
#include "text/configuration_texts.h"

#include "../platform/framework_test_support.h"
#include "../platform/framework_x11_probe.h"
#include "panel_test_support.h"

#include <functional>
#include <string>

using namespace platform;
using support::answerNextMessageBox;
using support::runWhileOpen;
using support::waitUntil;

namespace {

// Keeps the list's order, so comparing the result with a QStringList checks order and count as
// well as wording.
QStringList entries(QComboBox* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->itemText(i);
    return texts;
}

// Whether the control shows all of its text (every entry, for a list) in
// the room its style leaves for text.
void expectTextFits(QWidget* control)
{
    const QFontMetrics metrics(control->font());
    QRect room;
    QStringList texts;
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        QStyleOptionComboBox option;
        // initFrom fills only what all widgets share, such as rectangle, state and palette; what
        // belongs to one kind of control, like a list's frame or a button's text, is set
        // separately.
        option.initFrom(list);
        option.frame = true;
        room = list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
        texts = entries(list);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        texts << box->text();
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        texts << button->text();
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        room = label->contentsRect();
        texts << label->text();
    }
    // A control of another kind, or a list without entries, fails here instead of passing with
    // nothing measured. The assertion leaves only this function, so the caller goes on to its next
    // control.
    ASSERT_FALSE(texts.isEmpty());
    for (const QString& text : texts) {
        // The widest allowed text fills the room exactly: in a room of 40 pixels, a text of 40
        // passes and one of 41 is cut.
        EXPECT_LE(metrics.horizontalAdvance(text), room.width()) << text.toStdString() << " is cut";
        EXPECT_LE(metrics.height(), room.height()) << text.toStdString() << " is cut";
    }
    // geometry() is given in the parent's coordinates, as is the parent's rect(), so the two
    // compare without mapping.
    EXPECT_TRUE(control->parentWidget()->rect().contains(control->geometry()))
        << control->metaObject()->className() << " leaves the panel";
}

// The suite's set-up runs once, before its first test, so the folder is entered before any of
// these tests makes a panel.
class ControlPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { support::enterFolderWithCodec(); }
};

TEST_F(ControlPanel, OpensFilledAndDefaulted)
{
    CrecDlg panel;
    // The checks run inside the callback while the panel is open, and its last step closes the
    // panel; the value returned here is then the dialog's result.
    const int result = runWhileOpen(panel, [&] {
        QWidget* window = panel.widget();
        const HWND handle = panel.GetSafeHwnd();
        EXPECT_EQ(window->windowTitle(), "Trelvikv1.0");
        // Compared as optionals, so a window whose title or class cannot be read fails too.
        EXPECT_EQ(probe::windowTitle(handle), std::optional<std::string>("Trelvikv1.0"));
        EXPECT_EQ(probe::windowClass(handle), std::optional<std::string>("#32770"));
        EXPECT_EQ(recordingState.dialogWindow, handle);

        // The cast is unchecked: an id passed here must belong to a combo box, as the two modifier
        // lists, the two key lists and the frame rate do.
        auto list = [&](int id) { return static_cast<QComboBox*>(panel.dialogItem(id)); };
        const QString none = QString::fromUtf8("无");
        const QStringList modifiers{none, "Ctrl", "Alt", "Shift"};
        const QStringList keys{none, "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
        EXPECT_EQ(entries(list(IDC_START_MOD)), modifiers);
        EXPECT_EQ(entries(list(IDC_STOP_MOD)), modifiers);
        EXPECT_EQ(entries(list(IDC_START_KEY)), keys);
        EXPECT_EQ(entries(list(IDC_STOP_KEY)), keys);
        EXPECT_EQ(entries(list(IDC_FRAME_RATE)), QStringList({QString::fromUtf8("8帧"), QString::fromUtf8("15帧"),
                                                              QString::fromUtf8("25帧")}));
        EXPECT_EQ(list(IDC_START_MOD)->currentText(), "Ctrl");
        EXPECT_EQ(list(IDC_START_KEY)->currentText(), "F9");
        EXPECT_EQ(list(IDC_STOP_MOD)->currentText(), "Ctrl");
        EXPECT_EQ(list(IDC_STOP_KEY)->currentText(), "F10");
        // Index 1 is the second entry of the list checked above, 15 frames.
        EXPECT_EQ(list(IDC_FRAME_RATE)->currentIndex(), 1);
        // The id is added to the message, since the line alone would not tell which of the three
        // boxes is unchecked.
        for (int id : {IDC_RECORD_SOUND, IDC_FULL_SCREEN, IDC_SHOW_CURSOR})
            EXPECT_TRUE(static_cast<QAbstractButton*>(panel.dialogItem(id))->isChecked()) << id;

        EXPECT_EQ(codecHandlerText, "H264");
        EXPECT_EQ(directDrawLibraryText, "trelvik-ddraw.so");
        EXPECT_EQ(directDrawEntryText, "DirectDrawCreate");

        // At the top-left corner, in front, with the focus on Start.
        ASSERT_TRUE(waitUntil([&] { return probe::mapState(handle) == probe::MapState::Viewable; }));
        // Read only after the wait above, when the window is on the screen.
        const auto at = probe::screenPosition(handle);
        // Leaves the callback when there is no position, because the next lines read through the
        // optional.
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(at->x, 0);
        EXPECT_EQ(at->y, 0);
        // Equal minimum and maximum sizes leave the window no other size to take.
        EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "fixed size";
        QWidget* start = panel.dialogItem(IDC_START);
        // The window remembers its focus child even while it is inactive, so this holds at once;
        // the display's input focus and the application's focus widget arrive through events and
        // have to be waited for.
        EXPECT_EQ(window->focusWidget(), start);
        EXPECT_TRUE(waitUntil([&] { return probe::inputFocus() == handle; }));
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == start; }));

        EXPECT_FALSE(window->windowIcon().isNull());
        // Sent to the focused Start button rather than to the panel, as a real key press would
        // arrive; sendEvent delivers it before returning.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(start, &escape);
    });
    EXPECT_EQ(result, IDCANCEL) << "Escape closes the panel";
}

TEST_F(ControlPanel, EveryTextIsLegibleAndWhole)
{
    CrecDlg panel;
    runWhileOpen(panel, [&] {
        QWidget* window = panel.widget();
        // The Chinese texts come from the dialog font itself, not from a
        // fallback font with other metrics.
        const QFontMetrics metrics(window->font());
        // Direct children only: a deeper search would also return the widgets that a combo box
        // creates inside itself.
        const QList<QWidget*> controls = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Guards the loop below, which would not notice a missing control.
        EXPECT_EQ(controls.size(), 14);
        for (QWidget* control : controls) {
            // Adds the control's class to any failure below, including those raised inside
            // expectTextFits.
            SCOPED_TRACE(control->metaObject()->className());
            expectTextFits(control);
            // Stays empty for a combo box, which is neither a button nor a label, so the glyph
            // loop does nothing for it.
            QString text;
            if (auto* button = qobject_cast<QAbstractButton*>(control))
                text = button->text();
            else if (auto* label = qobject_cast<QLabel*>(control))
                text = label->text();
            for (const QChar c : text)
                EXPECT_TRUE(metrics.inFont(c)) << QString(c).toStdString() << " is not in the dialog font";
        }
        panel.EndDialog(IDOK);
    });
}

TEST_F(ControlPanel, HelpShowsItsMessageOverThePanel)
{
    CrecDlg panel;
    // Set by the message box's callback and checked at the end: if no box appeared, the
    // expectations inside that callback would never run and could not fail.
    bool answered = false;
    runWhileOpen(panel, [&] {
        // Arranged before the click, because a modal box would keep click() from returning until
        // it is answered.
        answerNextMessageBox([&](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("帮助"));
            EXPECT_EQ(box->text(), QString::fromUtf8("若软件工作不正常，请重新下载软件试验。"));
            EXPECT_EQ(box->parentWidget(), panel.widget());
            answered = true;
        });
        static_cast<QAbstractButton*>(panel.dialogItem(IDC_HELPBTN))->click();
        panel.EndDialog(IDOK);
    });
    EXPECT_TRUE(answered);
}

TEST(Icons, AreBuiltIntoTheProgram)
{
    const QIcon panel = iconImage(LoadIconA(IDI_PANEL));
    const QIcon recording = iconImage(LoadIconA(IDI_RECORDING));
    // The whole list is compared, so the icon must offer this one size and no other.
    EXPECT_EQ(panel.availableSizes(), QList<QSize>{QSize(48, 48)});
    EXPECT_EQ(recording.availableSizes(), QList<QSize>{QSize(32, 32)});
    EXPECT_EQ(LoadIconA(IDI_PANEL), LoadIconA(IDI_PANEL)) << "loaded once";
    // No icon has the number 999: an unknown id gives null, not a substitute icon.
    EXPECT_EQ(LoadIconA(999), nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt needs an application object before any widget is made, so it is built ahead of the tests
    // and outlives them all.
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

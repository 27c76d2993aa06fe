// The panel's hotkeys as the user sets them: the real panel in this process
// on the harness's display, its lists changed with the keyboard, and what
// the panel holds seen from another client. Hotkey presses starting and
// stopping recordings are shown with the real program (tray_and_hotkeys_test).

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/crec_dlg.h"
#include "app/hotkey_mapping.h"
#include "platform/desktop/win_app.h"
#include "shared/resource_ids.h"

#include "../platform/framework_test_support.h"
#include "grab_probe.h"
#include "panel_test_support.h"

#include <string>
#include <vector>

using namespace platform;
using grabs::Combination;
using support::runWhileOpen;
using support::waitUntil;

namespace {

constexpr UINT kCtrl = 0x0002; // MOD_CONTROL
constexpr UINT kF9 = 120, kF10 = 121, kF11 = 122, kF12 = 123;

TEST(HotKeyMapping, ListPositions)
{
    const std::optional<UINT> none;
    const struct {
        LRESULT position;
        std::optional<UINT> modifiers;
        std::optional<UINT> key;
    } cases[] = {
        {-1, none, none},           // no selection
        {0, 0u, none},              // the no-choice entry: key alone / no key
        {1, 0x0002u, 112u},         // Ctrl, F1
        {2, 0x0001u, 113u},         // Alt, F2
        {3, 0x0004u, 114u},         // Shift, F3
        {4, none, 115u},
        {9, none, 120u},
        {12, none, 123u},
        {13, none, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hotKeyModifiers(c.position), c.modifiers) << c.position;
        EXPECT_EQ(hotKeyVirtualKey(c.position), c.key) << c.position;
    }
}

// Presses OK on every message box that appears and keeps its text, and
// whether the panel was on the screen at that moment.
class MessageBoxes {
public:
    explicit MessageBoxes(CrecDlg& panel) : panel_(panel)
    {
        QObject::connect(&watcher_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (!box || !box->isVisible())
                    continue;
                texts.push_back(box->text().toStdString());
                panelShown.push_back(panel_.widget() && panel_.widget()->isVisible());
                box->button(QMessageBox::Ok)->click();
            }
        });
        watcher_.start(10);
    }

    std::vector<std::string> texts;
    std::vector<bool> panelShown;

private:
    CrecDlg& panel_;
    QTimer watcher_;
};

class PanelHotKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite() { support::enterFolderWithCodec(); }

    static QComboBox* list(CrecDlg& panel, int id) { return static_cast<QComboBox*>(panel.dialogItem(id)); }

    // Waits until every combination is held by the panel or free, as given.
    static bool holdsExactly(grabs::Probe& probe, const std::vector<std::pair<Combination, bool>>& expected)
    {
        return waitUntil([&] {
            for (const auto& [combination, held] : expected)
                if (probe.held(combination) != held)
                    return false;
            return true;
        });
    }

    grabs::Probe probe_;
};

const Combination ctrlF9{kCtrl, kF9}, ctrlF10{kCtrl, kF10}, aloneF9{0, kF9}, ctrlF12{kCtrl, kF12};

TEST_F(PanelHotKeys, EveryListChangeRegistersAfresh)
{
    CrecDlg panel;
    runWhileOpen(panel, [&] {
        support::EndDialogOnExit end(panel);
        MessageBoxes boxes(panel);
        EXPECT_TRUE(holdsExactly(probe_, {{ctrlF9, true}, {ctrlF10, true}, {{kCtrl, kF11}, false}}));

        // Each step: the list the user changes with the keyboard, the
        // position it shows afterwards, and what the panel then holds.
        const struct {
            const char* what;
            int listId;
            std::vector<const char*> keys;
            int position;
            std::vector<std::pair<Combination, bool>> holds;
        } steps[] = {
            {"no-choice modifier: F9 alone", IDC_START_MOD, {"Home"}, 0, {{aloneF9, true}, {ctrlF9, false}}},
            {"no-choice key: no start hotkey", IDC_START_KEY, {"Home"}, 0, {{aloneF9, false}, {ctrlF9, false}}},
            {"modifier while no key: nothing", IDC_START_MOD, {"Down"}, 1, {{aloneF9, false}, {ctrlF9, false}}},
            {"key F12: Ctrl+F12", IDC_START_KEY, {"End"}, 12, {{ctrlF12, true}, {ctrlF9, false}}},
            {"key F9 past F1..F8: Ctrl+F9 again", IDC_START_KEY, {"Home", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 9, {{ctrlF9, true}, {ctrlF12, false}}},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            QComboBox* changed = list(panel, step.listId);
            changed->setFocus();
            ASSERT_TRUE(waitUntil([&] { return changed->hasFocus(); }));
            probe_.type(step.keys);
            EXPECT_TRUE(waitUntil([&] { return changed->currentIndex() == step.position; }));
            EXPECT_TRUE(holdsExactly(probe_, step.holds));
            EXPECT_TRUE(holdsExactly(probe_, {{ctrlF10, true}})) << "the stop hotkey is untouched";
        }
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    });
}

TEST_F(PanelHotKeys, StopSetToTheStartCombinationFailsWithAWarning)
{
    CrecDlg panel;
    runWhileOpen(panel, [&] {
        support::EndDialogOnExit end(panel);
        MessageBoxes boxes(panel);
        QComboBox* stopKey = list(panel, IDC_STOP_KEY);
        stopKey->setFocus();
        ASSERT_TRUE(waitUntil([&] { return stopKey->hasFocus(); }));
        probe_.type({"Up"}); // F10 -> F9: Ctrl+F9, the start hotkey
        ASSERT_TRUE(waitUntil([&] { return boxes.texts.size() == 1; }));
        EXPECT_EQ(stopKey->currentIndex(), 0) << "back to the no-choice entry";
        EXPECT_NE(boxes.texts[0].find("热键"), std::string::npos) << boxes.texts[0];
        // The old stop hotkey is gone, the start hotkey is still the panel's.
        EXPECT_TRUE(holdsExactly(probe_, {{ctrlF9, true}, {ctrlF10, false}}));
    });
    EXPECT_EQ(panel.GetSafeHwnd(), 0u);
    // Once the panel is gone, so are its hotkeys.
    EXPECT_FALSE(probe_.held(ctrlF9));
}

TEST_F(PanelHotKeys, ACombinationTakenAtStartUpWarnsBeforeThePanelShows)
{
    ASSERT_TRUE(probe_.hold(ctrlF9)); // another client has Ctrl+F9
    CrecDlg panel;
    MessageBoxes boxes(panel); // answers the box raised while the panel initialises
    QTimer whenShown;
    QObject::connect(&whenShown, &QTimer::timeout, [&] {
        if (!panel.widget() || !panel.widget()->isVisible())
            return;
        whenShown.stop();
        support::EndDialogOnExit end(panel);
        EXPECT_EQ(boxes.panelShown, std::vector<bool>{false}) << "one warning, before the panel showed";
        EXPECT_EQ(list(panel, IDC_START_KEY)->currentIndex(), 0);
        EXPECT_EQ(list(panel, IDC_STOP_KEY)->currentIndex(), 10);
        EXPECT_TRUE(holdsExactly(probe_, {{ctrlF10, true}})) << "the stop hotkey is registered";
    });
    whenShown.start(10);
    panel.DoModal();
    probe_.release(ctrlF9);
}

} // namespace

int main(int argc, char** argv)
{
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

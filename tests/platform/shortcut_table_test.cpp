// The bookkeeping behind hotkeys bound through the GlobalShortcuts portal:
// the triggers the portal is asked for, the names of the shortcuts, which
// window and hotkey an activation belongs to, and what a bind's answer means.
// GoogleTest comes before Xlib's headers, whose None and Bool macros it
// would trip over.
#include <gtest/gtest.h>

#include "platform/portal/shortcut_table.h"
#include "platform/x11/hotkey_keys.h"

namespace {

using namespace portal;
using x11::MOD_ALT;
using x11::MOD_CONTROL;
using x11::MOD_SHIFT;
using x11::MOD_WIN;

// The codes run on from F1: F9 is 112 + 8 = 120, and F12 is 112 + 11 = 123.
constexpr UINT vkF1 = 112, vkF9 = 120, vkF10 = 121, vkF12 = 123;

TEST(ShortcutTriggers, InTheXdgShortcutsFormat)
{
    const struct {
        UINT modifiers;
        UINT key;
        const char* trigger;
    } cases[] = {
        {MOD_CONTROL, vkF9, "CTRL+F9"},
        {MOD_CONTROL, vkF10, "CTRL+F10"},
        {0, vkF1, "F1"},
        {MOD_ALT, vkF12, "ALT+F12"},
        {MOD_SHIFT, vkF9, "SHIFT+F9"},
        {MOD_CONTROL | MOD_ALT | MOD_SHIFT | MOD_WIN, vkF9, "CTRL+ALT+SHIFT+LOGO+F9"},
        {MOD_CONTROL, 'A', "CTRL+a"},
        {MOD_ALT, '7', "ALT+7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(preferredTrigger(c.modifiers, c.key), c.trigger) << c.trigger;
    // 111 and 124 lie just outside F1 to F12. Letters are known by their upper-case code: 'A'
    // gives "a" in the table above, while the code of 'a' itself gives no trigger.
    for (UINT unnamed : {0u, 111u, 124u, 0x20u, UINT('a')})
        EXPECT_EQ(preferredTrigger(MOD_CONTROL, unnamed), std::nullopt) << unnamed;
}

TEST(ShortcutIds, NameAndIdBothWays)
{
    // 0xC000 is 49152, as the name carries the id in decimal.
    EXPECT_EQ(shortcutId(0xC000), "hotkey-49152");
    for (int id : {0, 1, 0xC000, 0xC001, 0xFFFF})
        EXPECT_EQ(hotKeyIdOf(shortcutId(id)), id);
    // Only the exact text shortcutId would write is accepted. "hotkey-012" is refused although its
    // digits read as 12, since the name for 12 is "hotkey-12"; otherwise two names would mean one
    // id. "hotkey-99999999999" is too large for a 32-bit int.
    for (const char* foreign : {"", "hotkey-", "hotkey-x", "hotkey-12a", "hotkey-012", "hotkey--1",
                                "hotkey-99999999999", "other-5", "HOTKEY-5"})
        EXPECT_EQ(hotKeyIdOf(foreign), std::nullopt) << foreign;
}

TEST(ShortcutTable, HoldsEachIdAndCombinationOnce)
{
    const HWND panel = 7, other = 8;
    ShortcutTable table;
    ASSERT_TRUE(table.add(panel, 0xC000, MOD_CONTROL, vkF9));
    ASSERT_TRUE(table.add(panel, 0xC001, MOD_CONTROL, vkF10));
    EXPECT_FALSE(table.add(panel, 0xC002, MOD_CONTROL, vkF9)) << "the combination is held";
    EXPECT_FALSE(table.add(other, 0xC000, MOD_ALT, vkF1)) << "the id is held";
    EXPECT_FALSE(table.add(panel, 0xC002, MOD_CONTROL, 0x20)) << "no trigger for the key";
    // The three refused adds must leave nothing behind.
    ASSERT_EQ(table.shortcuts().size(), 2u);
    // Shortcuts are listed in the order they were added, so index 1 is 0xC001, or 49153.
    EXPECT_EQ(table.shortcuts()[1].id, "hotkey-49153");
    EXPECT_EQ(table.shortcuts()[1].trigger, "CTRL+F10");

    const auto found = table.find("hotkey-49153");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->window, panel);
    EXPECT_EQ(found->hotKeyId, 0xC001);
    // 49154 is 0xC002, a well-formed name whose adds were both refused; the next name doesn't have
    // the form at all.
    EXPECT_FALSE(table.find("hotkey-49154"));
    EXPECT_FALSE(table.find("something-else"));

    // Removal needs both the window and the id to match. The refused attempt must keep the entry,
    // or the next line would fail.
    EXPECT_FALSE(table.remove(other, 0xC000)) << "another window's id";
    EXPECT_TRUE(table.remove(panel, 0xC000));
    EXPECT_FALSE(table.remove(panel, 0xC000));
    EXPECT_FALSE(table.find("hotkey-49152"));
    // Its combination is free again, under a new id too.
    EXPECT_TRUE(table.add(panel, 0xC002, MOD_CONTROL, vkF9));
}

TEST(BindAnswers, JudgedByTheShortcutsListed)
{
    ShortcutTable table;
    ASSERT_TRUE(table.add(7, 0xC000, MOD_CONTROL, vkF9));
    ASSERT_TRUE(table.add(7, 0xC001, MOD_CONTROL, vkF10));
    using Ids = std::vector<std::string>;
    // The names of the two ids added above, so a listed name can be matched to the table's own
    // shortcuts.
    const Ids both{"hotkey-49152", "hotkey-49153"};
    const struct {
        const char* what;
        unsigned response;
        // No list and an empty list are different answers: with response 0, a missing list still
        // counts as Bound, while a list without any of the table's shortcuts is Refused.
        std::optional<Ids> listed;
        BindOutcome outcome;
    } cases[] = {
        {"granted with the list", 0, both, BindOutcome::Bound},
        {"other end with the list (GNOME 48)", 2, both, BindOutcome::Bound},
        {"one of the two kept", 2, Ids{"hotkey-49153"}, BindOutcome::Bound},
        {"granted without a list", 0, std::nullopt, BindOutcome::Bound},
        {"cancelled", 1, std::nullopt, BindOutcome::Cancelled},
        {"cancelled with an empty list", 1, Ids{}, BindOutcome::Cancelled},
        {"other end without a list (second bind)", 2, std::nullopt, BindOutcome::Refused},
        {"other end with an empty list", 2, Ids{}, BindOutcome::Refused},
        {"granted, listing none of ours", 0, Ids{"hotkey-1", "other"}, BindOutcome::Refused},
    };
    // With response 2 the list decides: one of the table's shortcuts in it is enough for Bound,
    // and without one the bind is Refused. Response 1 without any listed is Cancelled rather than
    // Refused.
    for (const auto& c : cases)
        EXPECT_EQ(judgeBind(c.response, c.listed, table.shortcuts()), c.outcome) << c.what;
}

} // namespace

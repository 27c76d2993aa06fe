/*
 * Keeps the list of held hotkeys and translates between hotkey ids and the portal's shortcut
 * names. add builds the trigger and the name of a new entry, find takes an activated name back to
 * its entry through hotKeyIdOf, and judgeBind compares the names in a bind's answer with those
 * asked for. The table has no lock of its own, so use from several threads needs one outside.
 */
#include "platform/portal/shortcut_table.h"

#include "platform/x11/hotkey_keys.h"

#include <algorithm>
#include <charconv>

namespace portal {

namespace {

constexpr std::string_view kIdPrefix = "hotkey-";

// Key names of the format are XKB key symbol names.
std::optional<std::string> keyName(UINT virtualKey)
{
    if (virtualKey >= x11::VK_F1 && virtualKey <= x11::VK_F12)
        return "F" + std::to_string(virtualKey - x11::VK_F1 + 1);
    if ((virtualKey >= '0' && virtualKey <= '9'))
        return std::string(1, static_cast<char>(virtualKey));
    // The symbol name of an unshifted letter is lower case, so 'A' gives "a"; Shift is told by its
    // own prefix.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return std::string(1, static_cast<char>(virtualKey - 'A' + 'a'));
    return std::nullopt;
}

} // namespace

std::optional<std::string> preferredTrigger(UINT modifiers, UINT virtualKey)
{
    std::optional<std::string> key = keyName(virtualKey);
    if (!key)
        return std::nullopt;
    std::string trigger;
    // The prefixes are added in a fixed order, so equal combinations give equal text, which add
    // relies on to find duplicates: Alt and Control with F9 is "CTRL+ALT+F9".
    if (modifiers & x11::MOD_CONTROL)
        trigger += "CTRL+";
    if (modifiers & x11::MOD_ALT)
        trigger += "ALT+";
    if (modifiers & x11::MOD_SHIFT)
        trigger += "SHIFT+";
    if (modifiers & x11::MOD_WIN)
        trigger += "LOGO+";
    return trigger + *key;
}

std::string shortcutId(int hotKeyId)
{
    return std::string(kIdPrefix) + std::to_string(hotKeyId);
}

std::optional<int> hotKeyIdOf(std::string_view shortcut)
{
    if (!shortcut.starts_with(kIdPrefix))
        return std::nullopt;
    // Hotkey ids are not negative; the digits must be the ones shortcutId
    // writes (no sign, no leading zero, nothing after them).
    const std::string_view digits = shortcut.substr(kIdPrefix.size());
    // from_chars would accept a minus sign, so "hotkey--5" is turned away here.
    if (digits.empty() || digits.front() < '0' || digits.front() > '9')
        return std::nullopt;
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // "hotkey-12x" fails on the end position, a number too large for int on the error, and
    // "hotkey-007" because 7 is written back as "hotkey-7".
    if (error != std::errc() || end != digits.data() + digits.size() || shortcutId(id) != shortcut)
        return std::nullopt;
    return id;
}

BindOutcome judgeBind(unsigned response, const std::optional<std::vector<std::string>>& listed,
                      const std::vector<Shortcut>& asked)
{
    constexpr unsigned kGranted = 0;
    constexpr unsigned kCancelled = 1;
    if (!listed)
        return response == kGranted ? BindOutcome::Bound
               : response == kCancelled ? BindOutcome::Cancelled
                                        : BindOutcome::Refused;
    // One match is enough, even when other shortcuts asked for are not listed. An empty list
    // matches nothing, so with a response of 0 it counts as Refused.
    const bool holdsOne = std::any_of(asked.begin(), asked.end(), [&](const Shortcut& s) {
        return std::find(listed->begin(), listed->end(), s.id) != listed->end();
    });
    if (holdsOne)
        return BindOutcome::Bound;
    return response == kCancelled ? BindOutcome::Cancelled : BindOutcome::Refused;
}

bool ShortcutTable::add(HWND window, int hotKeyId, UINT modifiers, UINT virtualKey)
{
    std::optional<std::string> trigger = preferredTrigger(modifiers, virtualKey);
    if (!trigger)
        return false;
    const bool taken = std::any_of(shortcuts_.begin(), shortcuts_.end(), [&](const Shortcut& s) {
        return s.hotKeyId == hotKeyId || s.trigger == *trigger;
    });
    if (taken)
        return false;
    shortcuts_.push_back({window, hotKeyId, shortcutId(hotKeyId), std::move(*trigger)});
    return true;
}

bool ShortcutTable::remove(HWND window, int hotKeyId)
{
    const auto gone = std::remove_if(shortcuts_.begin(), shortcuts_.end(), [&](const Shortcut& s) {
        return s.window == window && s.hotKeyId == hotKeyId;
    });
    // Worked out before the erase, which invalidates gone.
    const bool found = gone != shortcuts_.end();
    shortcuts_.erase(gone, shortcuts_.end());
    return found;
}

std::optional<Shortcut> ShortcutTable::find(std::string_view shortcut) const
{
    const std::optional<int> id = hotKeyIdOf(shortcut);
    if (!id)
        return std::nullopt;
    // add refuses a second entry with the same id, so the first match is the only one. It is
    // returned as a copy, which later changes to the table do not touch.
    for (const Shortcut& s : shortcuts_) {
        if (s.hotKeyId == *id)
            return s;
    }
    return std::nullopt;
}

} // namespace portal

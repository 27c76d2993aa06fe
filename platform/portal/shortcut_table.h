// The hotkeys that a window holds as shortcuts of the GlobalShortcuts
// portal: what each is called there, the combination it prefers, and which
// window and hotkey id an activation belongs to. Pure bookkeeping, no D-Bus.
#pragma once

#include "platform/types/win_types.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace portal {

// The trigger in the XDG shortcuts format ("CTRL+F9", "ALT+SHIFT+a",
// "F12") for modifiers (MOD_* of platform/x11/hotkey_keys.h) and a virtual
// key; nothing for a key that has no name there (F1 to F12, digits and
// letters have).
std::optional<std::string> preferredTrigger(UINT modifiers, UINT virtualKey);

// The portal's name of a hotkey id, which is not negative ("hotkey-49152"),
// and back; nothing for a name that is not one of ours.
std::string shortcutId(int hotKeyId);
std::optional<int> hotKeyIdOf(std::string_view shortcut);

struct Shortcut {
    HWND window;
    int hotKeyId;
    std::string id;      // shortcutId(hotKeyId)
    std::string trigger; // preferredTrigger of its combination
};

// What a BindShortcuts answer means for the shortcuts asked for.
enum class BindOutcome {
    Bound,     // the desktop holds them
    Cancelled, // the user turned the desktop's dialog down
    Refused,   // not bound, for another reason (such as a second bind in a
               // session, where a desktop takes one bind a session)
};

// Judges a bind by the shortcuts the answer lists (listed: their ids, or
// nothing where the answer has no list): bound when it lists one of those
// asked for, whatever the response says (GNOME 48 answers 2, "other end",
// with the shortcuts it bound), or when a response of 0 comes without a
// list. Otherwise a response of 1 is the user's cancel, and anything else
// a refusal.
BindOutcome judgeBind(unsigned response, const std::optional<std::vector<std::string>>& listed,
                      const std::vector<Shortcut>& asked);

class ShortcutTable {
public:
    // Adds the hotkey; false when its key has no trigger, or the id or the
    // combination is held already (by any window: the portal knows one
    // shortcut per id).
    bool add(HWND window, int hotKeyId, UINT modifiers, UINT virtualKey);
    // Removes the window's hotkey id; false when there was none.
    bool remove(HWND window, int hotKeyId);
    // The shortcut the portal activated, or nothing.
    std::optional<Shortcut> find(std::string_view shortcut) const;
    const std::vector<Shortcut>& shortcuts() const { return shortcuts_; }

private:
    std::vector<Shortcut> shortcuts_;
};

} // namespace portal

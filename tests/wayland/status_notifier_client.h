// What a desktop's tray sees of the items that programs show in it through
// StatusNotifierItem (org.kde.StatusNotifierItem) on the session bus: the
// items registered with the watcher (status_notifier_watcher.py), their
// properties, and the presses a tray passes on to them.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sni_test {

struct Item {
    std::string name; // the item's bus name
    std::string path; // its object path
};

// One image of an icon: ARGB, 8 bits each, in that byte order, row by row.
struct Pixmap {
    int width = 0;
    int height = 0;
    std::string argb;
};

// The items registered with the watcher; empty while it has none.
std::vector<Item> registeredItems();

// The process that owns the bus name; -1 when none does.
pid_t ownerPid(const std::string& name);

// A string property of the item ("" when it cannot be read).
std::string textProperty(const Item& item, const char* property);

// The title of the item's tooltip.
std::string toolTipTitle(const Item& item);

// The images of the item's icon (IconPixmap).
std::vector<Pixmap> iconPixmaps(const Item& item);

// Calls a method of the item that a tray calls with the pointer's position:
// Activate (a left press), ContextMenu (a right press), SecondaryActivate.
// False when the call failed.
bool press(const Item& item, const char* method);

} // namespace sni_test

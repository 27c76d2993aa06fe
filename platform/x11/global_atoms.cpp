/*
 * Numbers strings in the order they are first asked for; a numbered entry is never removed, so no
 * value is given out twice.
 */
#include "platform/x11/global_atoms.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace x11 {

namespace {
constexpr unsigned firstAtom = 0xC000;
constexpr unsigned lastAtom = 0xFFFF;
} // namespace

ATOM GlobalAddAtomA(const char* name)
{
    static std::mutex mutex;
    static std::unordered_map<std::string, ATOM> atoms;
    if (!name || !*name)
        return 0;
    std::lock_guard lock(mutex);
    auto [it, added] = atoms.try_emplace(name, 0);
    if (added) {
        // The size already counts the new entry: the first name gets 0xC000 + 1 - 1.
        unsigned next = firstAtom + static_cast<unsigned>(atoms.size()) - 1;
        if (next > lastAtom) {
            atoms.erase(it);
            return 0;
        }
        it->second = static_cast<ATOM>(next);
    }
    return it->second;
}

} // namespace x11

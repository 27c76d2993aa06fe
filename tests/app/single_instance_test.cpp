// The order of the one-copy check against scripted answers of the lock, the
// panel search and the wait: which copy goes on, which hands over, and that
// a copy waiting on the lock tries again when the holder ends.

#include <gtest/gtest.h>

#include "app/single_instance.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

using Lock = InstanceLockState;
constexpr HWND panel = 0x400007;

struct Script {
    std::string name;
    std::vector<Lock> locks;     // one per try
    std::vector<HWND> searches;  // one per search
    std::vector<bool> waits;     // one per wait
    InstanceVerdict::Kind kind;
    HWND running;
    std::size_t tries;
};

TEST(SingleInstance, WhoGoesOnAndWhoHandsOver)
{
    const Script scripts[] = {
        {"lock taken, no panel", {Lock::Taken}, {0}, {}, InstanceVerdict::GoOn, 0, 1},
        {"lock taken, a panel of a program without the lock", {Lock::Taken}, {panel}, {},
         InstanceVerdict::HandOver, panel, 1},
        {"no lock on this display, no panel", {Lock::Unavailable}, {0}, {}, InstanceVerdict::GoOn, 0, 1},
        {"no lock on this display, a panel", {Lock::Unavailable}, {panel}, {}, InstanceVerdict::HandOver, panel, 1},
        {"held; the holder's panel gets its title", {Lock::Held, Lock::Held}, {0, panel}, {true},
         InstanceVerdict::HandOver, panel, 2},
        {"held; the holder ends before showing its panel", {Lock::Held, Lock::Held, Lock::Taken}, {0, 0, 0},
         {true, true}, InstanceVerdict::GoOn, 0, 3},
        {"held; no panel within the bound", {Lock::Held}, {0, 0}, {false}, InstanceVerdict::NoPanel, 0, 1},
        {"held; the panel comes as the bound runs out", {Lock::Held}, {0, panel}, {false},
         InstanceVerdict::HandOver, panel, 1},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        std::size_t tries = 0;
        std::size_t searches = 0;
        std::size_t waits = 0;
        const InstanceSteps steps{
            [&] { return tries < script.locks.size() ? script.locks[tries++] : (++tries, Lock::Held); },
            [&] { return searches < script.searches.size() ? script.searches[searches++] : (++searches, HWND{0}); },
            [&] { return waits < script.waits.size() ? static_cast<bool>(script.waits[waits++]) : (++waits, false); },
        };
        const InstanceVerdict verdict = resolveInstance(steps);
        EXPECT_EQ(verdict.kind, script.kind);
        EXPECT_EQ(verdict.running, script.running);
        EXPECT_EQ(tries, script.tries);
        EXPECT_EQ(searches, script.searches.size()) << "every scripted search made, no more";
        EXPECT_EQ(waits, script.waits.size());
    }
}

} // namespace

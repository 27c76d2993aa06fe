// The portal clients against a stand-in for xdg-desktop-portal 1.20
// (fake_portal.py) on a private bus: the program's app id is registered on
// each bus connection once, before any other portal call on it; GNOME 48's
// answer to an accepted bind (response 2 with the shortcuts) is a bind, and
// no refusal is reported; an empty restore token is no token.
#include <gtest/gtest.h>

#include "platform/portal/app_registry.h"
#include "platform/portal/global_shortcuts.h"
#include "platform/screencast/portal_screen_cast.h"
#include "platform/x11/hotkey_keys.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls every 20 ms for up to a minute (a guard against hanging).
bool pollUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 3000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

// fake_portal.py for as long as this lives, once it owns the portal's name.
class FakePortal {
public:
    explicit FakePortal(const fs::path& folder) : log_(folder / "calls"), ready_(folder / "ready")
    {
        pid_ = fork();
        if (pid_ == 0) {
            const std::string script = std::string(TRELVIK_SOURCE_DIR) + "/tests/wayland/fake_portal.py";
            execl("/usr/bin/python3", "python3", script.c_str(), log_.c_str(), ready_.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~FakePortal()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool ready() const
    {
        return pid_ > 0 && pollUntil([&] { return fs::exists(ready_); });
    }
    // Its lines "<sender> <interface>.<method> <detail>".
    std::vector<std::string> calls() const
    {
        std::vector<std::string> lines;
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::size_t count(const std::string& part) const
    {
        std::size_t n = 0;
        for (const std::string& line : calls())
            n += line.find(part) != std::string::npos;
        return n;
    }

private:
    fs::path log_;
    fs::path ready_;
    pid_t pid_ = -1;
};

// Standard error goes to a file while this lives, or until restore().
class StandardError {
public:
    explicit StandardError(const fs::path& file) : saved_(dup(STDERR_FILENO))
    {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StandardError() { restore(); }
    void restore()
    {
        if (saved_ < 0)
            return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

private:
    int saved_;
};

// What the desktop does when the user presses the shortcut.
void activate(const std::string& shortcut)
{
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    ASSERT_NE(bus, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.trelvik.Test",
        "Activate", g_variant_new("(s)", shortcut.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr);
    ASSERT_NE(reply, nullptr);
    g_variant_unref(reply);
    g_object_unref(bus);
}

TEST(PortalRegistry, AppIdFirstOnEachConnectionThenShortcutsAndScreenCast)
{
    const char* scratch = std::getenv("HARNESS_DIR");
    ASSERT_NE(scratch, nullptr) << "runs under scripts/harness.sh --bus";
    FakePortal fake(scratch);
    ASSERT_TRUE(fake.ready());

    // The hotkeys as the panel registers them on a Wayland session, bound at
    // start-up and again after a change (in a new session: the desktop takes
    // one bind a session), each time answered as GNOME 48 does.
    const fs::path told = fs::path(scratch) / "told";
    StandardError standardError(told);
    ASSERT_TRUE(portal::globalShortcutsOffered());
    constexpr HWND panel = 7;
    std::atomic<int> pressed{0};
    portal::setShortcutHandler([&](HWND window, int id) {
        if (window == panel)
            pressed.store(id, std::memory_order_release);
    });
    ASSERT_TRUE(portal::RegisterHotKey(panel, 0xC000, x11::MOD_CONTROL, x11::VK_F1 + 8));
    ASSERT_TRUE(portal::RegisterHotKey(panel, 0xC001, x11::MOD_CONTROL, x11::VK_F1 + 9));
    portal::bindShortcuts();
    ASSERT_TRUE(pollUntil([&] { return fake.count("GlobalShortcuts.BindShortcuts") == 1; }));
    activate("hotkey-49153");
    ASSERT_TRUE(pollUntil([&] { return pressed.load(std::memory_order_acquire) == 0xC001; }));

    ASSERT_TRUE(portal::UnregisterHotKey(panel, 0xC000));
    ASSERT_TRUE(portal::RegisterHotKey(panel, 0xC000, x11::MOD_CONTROL, x11::VK_F1 + 7));
    portal::bindShortcuts();
    ASSERT_TRUE(pollUntil([&] { return fake.count("GlobalShortcuts.BindShortcuts") == 3; }));
    activate("hotkey-49152");
    ASSERT_TRUE(pollUntil([&] { return pressed.load(std::memory_order_acquire) == 0xC000; }));
    EXPECT_EQ(fake.count("GlobalShortcuts.CreateSession"), 2u);
    standardError.restore();
    std::ifstream toldFile(told);
    const std::string toldText{std::istreambuf_iterator<char>(toldFile), std::istreambuf_iterator<char>()};
    EXPECT_EQ(toldText, "") << "an answer listing the shortcuts is no refusal";

    // Two grants of the screen: the first comes with a token of an earlier
    // one; its answer brings an empty token, which is not sent again.
    screencast::PortalScreenCast cast;
    std::string token = "earlier";
    for (const char* sent : {"restore_token=earlier", "restore_token-"}) {
        screencast::MonitorStream stream;
        std::string error;
        ASSERT_EQ(cast.start(true, token, stream, error), screencast::Grant::Granted) << error;
        EXPECT_EQ(stream.node, 7u);
        EXPECT_GE(stream.pipewireFd, 0);
        if (stream.pipewireFd >= 0)
            close(stream.pipewireFd);
        std::string lastSelect;
        for (const std::string& line : fake.calls())
            if (line.find("ScreenCast.SelectSources") != std::string::npos)
                lastSelect = line;
        EXPECT_NE(lastSelect.find(sent), std::string::npos) << lastSelect;
        EXPECT_EQ(token, "");
    }
    cast.close();

    // Every connection that called the portal registered the app id first,
    // once: the probe's, the shortcuts' own and the screen cast's.
    std::map<std::string, std::vector<std::string>> bySender;
    std::string all;
    for (const std::string& line : fake.calls()) {
        std::istringstream words(line);
        std::string sender, call;
        words >> sender;
        std::getline(words >> std::ws, call);
        bySender[sender].push_back(call);
        all += line + "\n";
    }
    SCOPED_TRACE(all);
    for (const auto& [sender, calls] : bySender) {
        SCOPED_TRACE(sender);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front(), std::string("org.freedesktop.host.portal.Registry.Register ") + portal::kAppId);
        std::size_t registers = 0;
        for (const std::string& call : calls)
            registers += call.starts_with("org.freedesktop.host.portal.Registry.");
        EXPECT_EQ(registers, 1u);
    }
    portal::endGlobalShortcuts();
}

} // namespace

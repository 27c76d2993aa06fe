// Trelvik's panel on a headless Wayland desktop as a user meets it: its tray
// icon in a tray of KDE's kind (a StatusNotifierWatcher that the test runs,
// status_notifier_watcher.py), read and pressed over D-Bus as the tray does;
// the screen-sharing dialog refused; the portal failing or missing; the
// desktop stopping the share in the middle of a recording.
// GoogleTest comes before Xlib, whose None and Bool macros it would trip over.
#include <gtest/gtest.h>

#include "shared/resource_ids.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/window_lookup.h"
#include "tests/e2e/e2e_driver.h"
#include "tests/support/x11_fixture.h"
#include "tests/wayland/client_count.h"
#include "tests/wayland/panel_on_wayland.h"
#include "tests/wayland/status_notifier_client.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace {

using namespace e2e;
using namespace wayland_test;
using sni_test::Item;
using sni_test::Pixmap;

// An icon resource of the program as ARGB pixels, decoded by ffmpeg.
Pixmap resourceImage(const std::string& file)
{
    const std::string path = TRELVIK_SOURCE_DIR "/resources/" + file;
    Pixmap image;
    std::istringstream size(runCommand("ffprobe -v error -show_entries stream=width,height -of "
                                       "csv=p=0:s=x '" + path + "'"));
    char times = 0;
    size >> image.width >> times >> image.height;
    image.argb = runCommand("ffmpeg -v error -i '" + path + "' -f rawvideo -pix_fmt argb -");
    return image;
}

// Whether the item's icon holds image at its size. Pixels pass through
// premultiplied alpha on their way, which blurs the colour of nearly
// transparent ones.
bool showsImage(const Item& item, const Pixmap& image)
{
    for (const Pixmap& shown : sni_test::iconPixmaps(item)) {
        if (shown.width != image.width || shown.height != image.height || shown.argb.size() != image.argb.size())
            continue;
        bool same = true;
        for (std::size_t at = 0; at + 4 <= image.argb.size() && same; at += 4) {
            const auto value = [](const std::string& argb, std::size_t i) { return int(static_cast<unsigned char>(argb[i])); };
            const int alpha = value(image.argb, at);
            same = std::abs(value(shown.argb, at) - alpha) <= 1;
            for (std::size_t c = 1; c < 4 && same && alpha >= 64; ++c)
                same = std::abs(value(shown.argb, at + c) - value(image.argb, at + c)) <= 4;
        }
        if (same)
            return true;
    }
    return false;
}

// The process that made a window (_NET_WM_PID); -1 when it does not say.
long windowPid(Display* display, HWND window)
{
    return testx11::firstPropertyItem(display, window, "_NET_WM_PID").value_or(-1);
}

// Where a click at the panel's control went: the pointer, the window under
// it, the panel's place and state, the focus; for a failure's message.
std::string clickReport(e2e::Screen& screen, HWND panel, int id)
{
    Display* display = screen.display();
    const POINT at = screen.controlCentre(panel, id);
    Window root = 0, child = 0;
    int x = 0, y = 0, inX = 0, inY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &inX, &inY, &mask);
    std::ostringstream report;
    report << "control at " << at.x << "," << at.y << "; pointer at " << x << "," << y << " over 0x" << std::hex
           << child << "; panel 0x" << panel << std::dec << (viewable(display, panel) ? " shown" : " not shown")
           << (panelOnTopAt(screen, panel, id) ? ", on top there" : ", covered there") << "; focus 0x" << std::hex
           << testx11::inputFocus(display);
    return report.str();
}

// A session bus of the test's own on which no portal runs: a desktop
// without xdg-desktop-portal.
class BusWithoutPortal {
public:
    explicit BusWithoutPortal(const fs::path& folder)
        : socket_(folder / "bus"), config_(writeConfig(folder)),
          daemon_(folder, "/usr/bin/dbus-daemon", {"--config-file=" + config_.string(), "--nofork", "--nopidfile"})
    {
    }
    std::string address() const { return "unix:path=" + socket_.string(); }
    bool ready() { return pollUntil([&] { return fs::exists(socket_); }); }

private:
    fs::path writeConfig(const fs::path& folder) const
    {
        const fs::path file = folder / "bus.conf";
        std::ofstream(file) << "<busconfig><type>session</type><listen>unix:path=" << socket_.string()
                            << "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                               "<allow receive_sender=\"*\"/>"
                               "<allow own=\"*\"/></policy></busconfig>\n";
        return file;
    }

    fs::path socket_;
    fs::path config_;
    Program daemon_;
};

class WaylandPanel : public ::testing::Test {
protected:
    // Trelvik in a folder of its own with its panel placed, sound and cursor
    // off; with the tray's watcher on the desktop's bus, or on the bus at
    // busAddress.
    void start(const std::string& name, const std::string& busAddress = {})
    {
        // A panel left by the Trelvik of a case before would take this one's
        // place: a second copy hands over to the first and ends.
        ASSERT_TRUE(pollUntil([&] {
            return x11::findTopLevelWindow(screen.display(), "#32770", "Trelvikv1.0") == 0;
        }));
        folder = makeFolder(name);
        if (busAddress.empty()) {
            watcher.emplace(folder, "/usr/bin/python3",
                            std::vector<std::string>{TRELVIK_SOURCE_DIR "/tests/wayland/status_notifier_watcher.py"});
            ASSERT_TRUE(pollUntil([&] { return watcher->output().find("ready") != std::string::npos; }))
                << watcher->output();
        }
        const std::string desktopBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!busAddress.empty())
            setenv("DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(), 1);
        trelvik.emplace(folder);
        setenv("DBUS_SESSION_BUS_ADDRESS", desktopBus.c_str(), 1);
        panel = placedPanel(screen);
        ASSERT_NE(panel, 0u) << trelvik->output();
        screen.clickControl(panel, IDC_RECORD_SOUND);
        screen.clickControl(panel, IDC_SHOW_CURSOR);
    }

    void killUnderARecording(const std::string& name, const char* pidVariable, fs::path& file);

    // A Start on the panel that records a second into a new file, which
    // plays once Stop has completed it.
    void recordASecond()
    {
        ASSERT_TRUE(pollUntil([&] { return panelOnTopAt(screen, panel, IDC_START); }));
        const std::size_t before = aviFiles(folder).size();
        screen.clickControl(panel, IDC_START);
        const fs::path file = waitForAviFile(folder, before + 1);
        ASSERT_FALSE(file.empty()) << trelvik->output();
        ASSERT_TRUE(waitForChunks(file, 0, 15));
        screen.clickControl(panel, IDC_STOP);
        ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); }));
        EXPECT_EQ(runCommand("ffmpeg -v error -i '" + file.string() + "' -f null - 2>&1"), "");
    }

    // The program's item, once it is registered with the watcher.
    Item trayItem()
    {
        Item found;
        pollUntil([&] {
            for (const Item& item : sni_test::registeredItems())
                if (sni_test::ownerPid(item.name) == trelvik->pid())
                    found = item;
            return !found.name.empty();
        });
        return found;
    }

    // A message box that Trelvik's process shows, answered with Enter once
    // check has looked at the desktop while it shows. False when none shows.
    bool answerMessageBox(const std::function<void()>& check = [] {})
    {
        HWND box = 0;
        if (!pollUntil([&] {
                box = x11::findTopLevelWindow(screen.display(), nullptr, "trelvik");
                return box && windowPid(screen.display(), box) == trelvik->pid() && viewable(screen.display(), box);
            }))
            return false;
        check();
        screen.focus(box);
        screen.key("Return");
        return pollUntil([&] { return !viewable(screen.display(), box); });
    }

    // The panel hidden by the window manager's minimise, then brought back
    // by the tray's press.
    void hideAndPress(const Item& item, const char* press)
    {
        SCOPED_TRACE(press);
        XIconifyWindow(screen.display(), panel, DefaultScreen(screen.display()));
        XSync(screen.display(), False);
        ASSERT_TRUE(pollUntil([&] { return !viewable(screen.display(), panel); })) << "minimising hides the panel";
        ASSERT_TRUE(sni_test::press(item, press));
        EXPECT_TRUE(pollUntil([&] { return viewable(screen.display(), panel); })) << "the press brings it back";
    }

    e2e::Screen screen;
    fs::path folder;
    std::optional<Program> watcher;
    std::optional<Program> trelvik;
    HWND panel = 0;
    const Pixmap idleImage = resourceImage("panel.png");
    const Pixmap recordingImage = resourceImage("recording.png");
};

TEST_F(WaylandPanel, TheTrayShowsTheIconWhichTurnsAtStartAndStopAndAPressBringsThePanelBack)
{
    ASSERT_NO_FATAL_FAILURE(start("tray"));
    const Item item = trayItem();
    ASSERT_FALSE(item.name.empty()) << "Trelvik registers an item with the tray's watcher";
    EXPECT_EQ(sni_test::textProperty(item, "Status"), "Active");
    EXPECT_EQ(sni_test::toolTipTitle(item), "Trelvikv1.0");
    EXPECT_EQ(sni_test::textProperty(item, "Title"), "trelvik");
    EXPECT_TRUE(showsImage(item, idleImage));
    const std::vector<Pixmap> idle = sni_test::iconPixmaps(item);

    screen.clickControl(panel, IDC_START);
    ASSERT_FALSE(waitForAviFile(folder).empty()) << trelvik->output();
    EXPECT_TRUE(showsImage(item, recordingImage));
    EXPECT_FALSE(showsImage(item, idleImage));
    screen.clickControl(panel, IDC_STOP);
    EXPECT_TRUE(pollUntil([&] { return showsImage(item, idleImage); }));
    const std::vector<Pixmap> after = sni_test::iconPixmaps(item);
    ASSERT_EQ(after.size(), idle.size());
    for (std::size_t i = 0; i < idle.size(); ++i)
        EXPECT_EQ(after[i].argb, idle[i].argb) << "the same idle image as at the start";
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); }));

    // A tray passes a left press on as Activate, a right one as ContextMenu.
    hideAndPress(item, "Activate");
    hideAndPress(item, "ContextMenu");
    EXPECT_EQ(sni_test::toolTipTitle(item), "Trelvikv1.0");
}

TEST_F(WaylandPanel, ARefusedDialogTellsTheUserLeavesNoFileAndTheNextStartAsksAgain)
{
    ASSERT_NO_FATAL_FAILURE(start("refused"));
    const Item item = trayItem();
    std::ofstream(portalFile("answer")) << "cancel\n";
    const int asked = timesAsked();
    screen.clickControl(panel, IDC_START);
    ASSERT_TRUE(answerMessageBox([&] {
        EXPECT_TRUE(aviFiles(folder).empty());
        EXPECT_TRUE(showsImage(item, idleImage)) << "the panel is idle when the user reads why";
    })) << trelvik->output();
    EXPECT_EQ(timesAsked(), asked + 1);
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); })) << "the recording thread ends";
    EXPECT_TRUE(aviFiles(folder).empty());
    EXPECT_TRUE(pollUntil([&] { return showsImage(item, idleImage); })) << "the tray icon is idle again";
    ASSERT_TRUE(trelvik->running());

    // The next Start asks again, and the user shares the screen this time.
    ASSERT_TRUE(pollUntil([&] { return panelOnTopAt(screen, panel, IDC_START); }));
    screen.clickControl(panel, IDC_START);
    const fs::path file = waitForAviFile(folder);
    ASSERT_FALSE(file.empty()) << trelvik->output();
    EXPECT_EQ(timesAsked(), asked + 2);
    ASSERT_TRUE(waitForChunks(file, 0, 15));
    screen.clickControl(panel, IDC_STOP);
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); }));
    EXPECT_EQ(runCommand("ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
                         "-of csv=p=0:s=x '" + file.string() + "'"),
              std::to_string(kMonitorWidth) + "x" + std::to_string(kMonitorHeight) + "\n");
    EXPECT_EQ(aviFiles(folder).size(), 1u);
}

// What the desktop does when the user stops sharing the screen from its own
// indicator: the test backend stops mutter's screen-cast and closes the
// portal session.
void stopSharing()
{
    runCommand("dbus-send --session --print-reply --dest=org.freedesktop.impl.portal.desktop.trelviktest "
               "/org/freedesktop/portal/desktop org.trelvik.Test.StopSharing");
}

double secondsIn(const fs::path& file)
{
    return std::atof(runCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                file.string() + "'").c_str());
}

TEST_F(WaylandPanel, TheDesktopStoppingTheShareEndsTheRecordingAsStopAndTellsTheUserOnceTheFileIsComplete)
{
    ASSERT_NO_FATAL_FAILURE(start("share-stopped"));
    screen.clickControl(panel, IDC_RECORD_SOUND); // with sound this time
    const Item item = trayItem();
    const auto started = std::chrono::steady_clock::now();
    screen.clickControl(panel, IDC_START);
    const fs::path file = waitForAviFile(folder);
    ASSERT_FALSE(file.empty()) << trelvik->output();
    // About two seconds at the panel's 15 pictures a second; stream 0 is
    // the sound, stream 1 the picture.
    ASSERT_TRUE(waitForChunks(file, 1, 30));
    stopSharing();
    const std::chrono::duration<double> sharedFor = std::chrono::steady_clock::now() - started;

    ASSERT_TRUE(answerMessageBox([&] {
        EXPECT_TRUE(showsImage(item, idleImage)) << "the panel is idle when the user reads why";
        // The box shows once the file is complete: it plays to its end, and
        // holds what was recorded until the share ended, not the time the
        // box waits for the user.
        EXPECT_EQ(runCommand("ffmpeg -v error -i '" + file.string() + "' -f null - 2>&1"), "");
        EXPECT_GE(secondsIn(file), 1.5);
        EXPECT_LE(secondsIn(file), sharedFor.count() + 1.0);
        // The sound runs to the end of the pictures, as at Stop: decoded
        // to 8000 samples a second of 2 bytes.
        const double soundSeconds =
            runCommand("ffmpeg -v error -i '" + file.string() + "' -map 0:a:0 -f s16le -ac 1 -ar 8000 -")
                .size() / 16000.0;
        EXPECT_NEAR(soundSeconds, secondsIn(file), 0.2);
    })) << "no message box tells the user\n" << trelvik->output();
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); })) << "the recording thread ends";
    EXPECT_EQ(aviFiles(folder).size(), 1u);

    // The next Start asks the portal for a new session, which records.
    ASSERT_TRUE(pollUntil([&] { return panelOnTopAt(screen, panel, IDC_START); }));
    screen.clickControl(panel, IDC_START);
    const fs::path next = waitForAviFile(folder, 2);
    ASSERT_FALSE(next.empty()) << trelvik->output();
    ASSERT_TRUE(waitForChunks(next, 1, 15)) << trelvik->output();
    EXPECT_TRUE(showsImage(item, recordingImage));
    screen.clickControl(panel, IDC_STOP);
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); }));
    EXPECT_EQ(runCommand("ffmpeg -v error -i '" + next.string() + "' -f null - 2>&1"), "");
    EXPECT_GT(secondsIn(next), 0.9);
}

// A portal that cannot share the screen, or is not there, ends that Start
// with a message; the panel is idle again and the program stays, since the
// desktop's portal may be started again.
TEST_F(WaylandPanel, APortalThatFailsOrIsMissingTellsTheUserAndLeavesThePanelIdleWithoutAFile)
{
    // withTray: the tray's watcher runs on the program's bus.
    const auto startMeetsAFailure = [&](int askedAfter, bool withTray) {
        const Item item = withTray ? trayItem() : Item{};
        const std::string atClick = clickReport(screen, panel, IDC_START);
        screen.clickControl(panel, IDC_START);
        ASSERT_TRUE(answerMessageBox([&] {
            if (withTray) {
                EXPECT_TRUE(showsImage(item, idleImage)) << "the panel is idle when the user reads why";
            }
        })) << "at the click: " << atClick << "\nnow: " << clickReport(screen, panel, IDC_START)
            << "; recording: " << trelvik->recording() << "\n"
            << trelvik->output();
        EXPECT_EQ(timesAsked(), askedAfter);
        ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); })) << "the recording thread ends";
        EXPECT_TRUE(trelvik->running()) << trelvik->output();
        EXPECT_TRUE(aviFiles(folder).empty());
    };
    {
        SCOPED_TRACE("the portal answers with an error");
        ASSERT_NO_FATAL_FAILURE(start("portal-fails"));
        std::ofstream(portalFile("answer")) << "fail\n";
        const int asked = timesAsked();
        ASSERT_NO_FATAL_FAILURE(startMeetsAFailure(asked + 1, true));
        // The next Start asks again, and the portal shares the screen.
        ASSERT_NO_FATAL_FAILURE(recordASecond());
        trelvik.reset();
    }
    {
        SCOPED_TRACE("no portal on the session bus");
        const fs::path busFolder = makeFolder("bus-without-portal", false);
        BusWithoutPortal bus(busFolder);
        ASSERT_TRUE(bus.ready());
        ASSERT_NO_FATAL_FAILURE(start("no-portal", bus.address()));
        // Without a portal there are no global shortcuts either: the
        // hotkeys' notice comes first, at start-up.
        ASSERT_TRUE(answerMessageBox()) << trelvik->output();
        // The panel shows only now, after the notice.
        ASSERT_TRUE(pollUntil([&] { return panelOnTopAt(screen, panel, IDC_START); }))
            << clickReport(screen, panel, IDC_START);
        const int asked = timesAsked();
        ASSERT_NO_FATAL_FAILURE(startMeetsAFailure(asked, false));
        trelvik.reset();
    }
}

// The screen-sharing dialog that the desktop shows and nobody answers (the
// test backend never answers it) gives way at once to Stop, to closing the
// panel and to SIGTERM: no file, and the panel idle or the program gone.
TEST_F(WaylandPanel, StopClosingThePanelAndSigtermEachWinOverADialogThatIsNeverAnswered)
{
    struct Ending {
        const char* how;
        std::function<void()> end;
        int exitCode; // -1: the program stays
    };
    const Ending endings[] = {
        {"stop", [this] { screen.clickControl(panel, IDC_STOP); }, -1},
        {"escape",
         [this] {
             screen.focus(panel);
             screen.key("Escape");
         },
         0},
        {"sigterm", [this] { trelvik->signal(SIGTERM); }, 128 + SIGTERM},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.how);
        ASSERT_NO_FATAL_FAILURE(start(std::string("stalled-") + ending.how));
        const Item item = trayItem();
        std::ofstream(portalFile("answer")) << "stall\n";
        const int asked = timesAsked();
        screen.clickControl(panel, IDC_START);
        ASSERT_TRUE(pollUntil([&] { return timesAsked() == asked + 1; })) << "the dialog shows";
        ASSERT_TRUE(trelvik->recording());
        ending.end();
        if (ending.exitCode >= 0) {
            EXPECT_EQ(trelvik->waitForExit(), ending.exitCode) << trelvik->output();
            EXPECT_TRUE(aviFiles(folder).empty());
        } else {
            ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); })) << trelvik->output();
            EXPECT_TRUE(showsImage(item, idleImage));
            EXPECT_FALSE(messageBox(screen)) << "Stop needs no explanation";
            EXPECT_TRUE(aviFiles(folder).empty());
            // The next Start opens a new session, which the desktop answers.
            ASSERT_NO_FATAL_FAILURE(recordASecond());
        }
        trelvik.reset();
    }
}

// A portal backend that never answers a request that needs no dialog: the
// Start gives up after that request's bound with a message, leaves no file
// and the panel idle, and the next Start records.
TEST_F(WaylandPanel, ABackendThatNeverAnswersEndsTheStartWithAMessageAndAnIdlePanel)
{
    ASSERT_NO_FATAL_FAILURE(start("backend-hangs"));
    const Item item = trayItem();
    std::ofstream(portalFile("answer")) << "stall-session\n";
    screen.clickControl(panel, IDC_START);
    ASSERT_TRUE(answerMessageBox([&] { EXPECT_TRUE(showsImage(item, idleImage)); }))
        << trelvik->output();
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); }));
    EXPECT_TRUE(aviFiles(folder).empty());

    ASSERT_NO_FATAL_FAILURE(recordASecond());
}

// The desktop's services ending under a recording. Each case ends a process
// of the harness's desktop, so each runs in a desktop of its own (see
// CMakeLists.txt).
void endProcess(const char* variable)
{
    const char* pid = std::getenv(variable);
    ASSERT_NE(pid, nullptr) << variable;
    ASSERT_EQ(kill(std::atoi(pid), SIGKILL), 0);
}

// Trelvik recording into file for a second, when the harness's process
// named by pidVariable is killed.
void WaylandPanel::killUnderARecording(const std::string& name, const char* pidVariable, fs::path& file)
{
    ASSERT_NO_FATAL_FAILURE(start(name));
    screen.clickControl(panel, IDC_START);
    file = waitForAviFile(folder);
    ASSERT_FALSE(file.empty()) << trelvik->output();
    ASSERT_TRUE(waitForChunks(file, 0, 15));
    ASSERT_NO_FATAL_FAILURE(endProcess(pidVariable));
}

TEST_F(WaylandPanel, PipeWireKilledEndsTheRecordingAndThenStopAndSigtermWinOverTheStartThatNeverGetsTheScreen)
{
    fs::path file;
    ASSERT_NO_FATAL_FAILURE(killUnderARecording("pipewire-killed", "HARNESS_PIPEWIRE_PID", file));
    const Item item = trayItem();
    ASSERT_TRUE(answerMessageBox()) << trelvik->output();
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); }));
    EXPECT_EQ(runCommand("ffmpeg -v error -i '" + file.string() + "' -f null - 2>&1"), "");

    // Without PipeWire the desktop cannot share the screen, and its portal
    // never answers this Start (the backend fails inside and says nothing),
    // which it may take minutes over like a dialog. Stop wins over it.
    ASSERT_TRUE(pollUntil([&] { return panelOnTopAt(screen, panel, IDC_START); }));
    // The backend notes each Start it takes in this file.
    fs::remove(portalFile("cursor-mode"));
    screen.clickControl(panel, IDC_START);
    ASSERT_TRUE(pollUntil([&] { return fs::exists(portalFile("cursor-mode")); })) << "the Start reaches the backend";
    ASSERT_TRUE(trelvik->recording());
    screen.clickControl(panel, IDC_STOP);
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); })) << trelvik->output();
    EXPECT_TRUE(showsImage(item, idleImage));
    EXPECT_EQ(aviFiles(folder).size(), 1u);

    // And so does SIGTERM, the same way.
    screen.clickControl(panel, IDC_START);
    ASSERT_TRUE(pollUntil([&] { return trelvik->recording(); }));
    trelvik->signal(SIGTERM);
    EXPECT_EQ(trelvik->waitForExit(), 128 + SIGTERM) << trelvik->output();
    EXPECT_EQ(aviFiles(folder).size(), 1u);
}

TEST_F(WaylandPanel, ThePortalKilledLeavesTheRecordingGoingAndTheNextStartMeetsTheRestartedPortalWithAMessage)
{
    fs::path file;
    ASSERT_NO_FATAL_FAILURE(killUnderARecording("portal-killed", "HARNESS_PORTAL_PID", file));
    const Item item = trayItem();
    ASSERT_TRUE(waitForChunks(file, 0, 45)) << "the recording goes on\n" << trelvik->output();
    screen.clickControl(panel, IDC_STOP);
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); })) << trelvik->output();
    EXPECT_EQ(runCommand("ffmpeg -v error -i '" + file.string() + "' -f null - 2>&1"), "");
    EXPECT_FALSE(messageBox(screen));

    // The bus starts the portal again for the next Start; that one has no
    // screen-cast backend (it lacks the test desktop's settings).
    screen.clickControl(panel, IDC_START);
    ASSERT_TRUE(answerMessageBox([&] { EXPECT_TRUE(showsImage(item, idleImage)); }))
        << trelvik->output();
    ASSERT_TRUE(pollUntil([&] { return !trelvik->recording(); }));
    EXPECT_TRUE(trelvik->running());
    EXPECT_EQ(aviFiles(folder).size(), 1u);
}

} // namespace

// The framework's parts that need no display: clock, worker threads, dialog
// units, the copying of texts into callers' buffers, the error lines and
// the ends of the process.

#include "platform/kernel/clock.h"
#include "platform/framework/dialog_units.h"
#include "platform/kernel/error_report.h"
#include "platform/framework/process_end.h"
#include "platform/framework/text_buffers.h"
#include "platform/framework/ui_thread.h"
#include "platform/kernel/worker_thread.h"

#include <QCoreApplication>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

TEST(Clock, CountsMillisecondsAcrossASleep)
{
    const DWORD before = timeGetTime();
    Sleep(30);
    EXPECT_GE(static_cast<DWORD>(timeGetTime() - before), 30u);
}

struct ThreadProbe {
    std::promise<std::thread::id> ranOn;
};

UINT recordThread(LPVOID parameter)
{
    static_cast<ThreadProbe*>(parameter)->ranOn.set_value(std::this_thread::get_id());
    return 0;
}

TEST(WorkerThread, RunsTheRoutineWithItsParameterOnAnotherThread)
{
    ThreadProbe probe;
    auto ranOn = probe.ranOn.get_future();
    ASSERT_TRUE(AfxBeginThread(recordThread, &probe));
    EXPECT_NE(ranOn.get(), std::this_thread::get_id());
    EXPECT_FALSE(AfxBeginThread(nullptr, nullptr));
    joinWorkerThreads();
}

// A worker's thread goes on after its routine returns: its thread-local
// objects are destroyed then. Joining waits for that too, so that nothing of
// a worker still runs when the process destroys its statics.
struct SlowTeardown {
    std::atomic<bool>* done = nullptr;
    ~SlowTeardown()
    {
        if (!done)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        done->store(true, std::memory_order_release);
    }
};

thread_local SlowTeardown teardown;

UINT workerWithTeardown(LPVOID parameter)
{
    teardown.done = static_cast<std::atomic<bool>*>(parameter);
    return 0;
}

TEST(WorkerThread, JoiningWaitsForTheThreadsTeardown)
{
    std::atomic<bool> tornDown{false};
    ASSERT_TRUE(AfxBeginThread(workerWithTeardown, &tornDown));
    joinWorkerThreads();
    EXPECT_TRUE(tornDown.load(std::memory_order_acquire));
    EXPECT_FALSE(workerThreadsRunning());
}

UINT workerWaitingFor(LPVOID parameter)
{
    static_cast<std::atomic<bool>*>(parameter)->wait(false, std::memory_order_acquire);
    return 0;
}

TEST(WorkerThread, RunningUntilItsRoutineReturns)
{
    std::atomic<bool> release{false};
    ASSERT_TRUE(AfxBeginThread(workerWaitingFor, &release));
    EXPECT_TRUE(workerThreadsRunning());
    release.store(true, std::memory_order_release);
    release.notify_all();
    joinWorkerThreads();
    EXPECT_FALSE(workerThreadsRunning());
}

long virtualSizeKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmSize:", 0) == 0)
            return std::stol(line.substr(7));
    }
    return -1;
}

UINT countRun(LPVOID parameter)
{
    auto* runs = static_cast<std::atomic<int>*>(parameter);
    runs->fetch_add(1, std::memory_order_release);
    runs->notify_all();
    return 0;
}

// One short worker after another, as the frame writers run: the threads
// that ended are joined as new ones start, so their stacks (8 MiB of
// address space each) do not pile up over a long recording.
TEST(WorkerThread, EndedWorkersDoNotAccumulate)
{
    std::atomic<int> runs{0};
    const long before = virtualSizeKb();
    constexpr int kWorkers = 300;
    for (int i = 0; i < kWorkers; ++i) {
        ASSERT_TRUE(AfxBeginThread(countRun, &runs));
        runs.wait(i, std::memory_order_acquire);
    }
    const long grown = virtualSizeKb() - before;
    joinWorkerThreads();
    EXPECT_EQ(runs.load(), kWorkers);
    EXPECT_LT(grown, 64 * 1024) << "KiB of address space after " << kWorkers << " workers";
}

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int number, numerator, denominator, expected;
    } cases[] = {
        {188, 6, 4, 282}, {101, 12, 8, 152}, {13, 16, 8, 26}, {-3, 3, 2, -5},
        {5, -3, 2, -8},   {7, 1, 0, -1},     {1, 1, 3, 0},    {2, 1, 3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(DialogUnits, BaseUnitsAndBoxesFollowTheFont)
{
    // 52 letters 312 pixels wide: an average of 6; (12 + 1) / 2 = 6.
    const DialogBaseUnits units = dialogBaseUnits(312, 12);
    EXPECT_EQ(units.x, 6);
    EXPECT_EQ(units.y, 12);
    EXPECT_EQ(dialogBaseUnits(364, 16).x, 7); // (14 + 1) / 2

    const PixelBox box = dialogBoxToPixels(21, 13, 53, 17, units);
    EXPECT_EQ(box.x, 32);      // 31.5
    EXPECT_EQ(box.y, 20);      // 19.5
    EXPECT_EQ(box.width, 80);  // 79.5
    EXPECT_EQ(box.height, 26); // 25.5
}

TEST(TextBuffers, CopiesWholeCharactersAndTerminates)
{
    const QString text = QString::fromUtf8("开始");
    struct Case {
        int size;
        const char* expected;
    } cases[] = {{7, "开始"}, {6, "开"}, {5, "开"}, {3, ""}, {1, ""}};
    for (const Case& c : cases) {
        char buffer[8];
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        const int copied = copyToBuffer(text, buffer, c.size);
        EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
        EXPECT_EQ(copied, static_cast<int>(std::strlen(c.expected))) << "size " << c.size;
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past size " << c.size;
    }
    EXPECT_EQ(copyToBuffer(text, nullptr, 10), 0);
}

// Threads that report at the same moment, with lines short and longer than
// any fixed buffer: each line arrives whole, under its part's name.
TEST(ErrorReport, LinesOfThreadsReportingAtOnceStayWhole)
{
    char path[] = "/tmp/error_report_XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    const int savedError = dup(STDERR_FILENO);
    ASSERT_GE(fcntl(file, F_SETFL, O_APPEND), 0);
    dup2(file, STDERR_FILENO);
    const std::string longText(3000, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; n < 100; ++n)
                reportError(t % 2 ? Service::X11 : Service::Screen, "thread %d line %d %s", t, n,
                            n % 10 == 0 ? longText.c_str() : "short");
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    close(file);

    std::ifstream in(path);
    std::map<int, int> linesOf;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, threadWord, lineWord, text;
        int t = -1, n = -1;
        words >> name >> threadWord >> t >> lineWord >> n >> text;
        ASSERT_EQ(name, t % 2 ? "[X11]" : "[Screen]") << line.substr(0, 80);
        EXPECT_EQ(text, n % 10 == 0 ? longText : "short") << line.substr(0, 80);
        EXPECT_EQ(n, linesOf[t]++) << "a line of thread " << t << " lost or out of order";
    }
    std::remove(path);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(linesOf[t], 100) << "thread " << t;
}

// Ends the process as `how` says, from the user-interface thread or from a
// worker while that thread handles its events. An exit handler ends the
// process in its turn with a code that tells on which thread it ran: 10 on
// the user-interface thread, 11 on another.
[[noreturn]] void endWith(ExitHandlers how, bool fromWorker)
{
    int argc = 1;
    char name[] = "framework_logic_test";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    std::atexit([] { _exit(onUiThread() ? 10 : 11); });
    if (!fromWorker)
        endProcess(4, how);
    std::thread([how] { endProcess(4, how); }).detach();
    pumpEventsUntil([] { return false; }, 50);
    std::_Exit(3);
}

TEST(ProcessEnd, ExitHandlersRunOnTheUserInterfaceThreadOrNotAtAll)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endWith(ExitHandlers::Run, true), ::testing::ExitedWithCode(10), "");
    EXPECT_EXIT(endWith(ExitHandlers::Run, false), ::testing::ExitedWithCode(10), "");
    EXPECT_EXIT(endWith(ExitHandlers::Skip, true), ::testing::ExitedWithCode(4), "");
}

} // namespace

// The framework's parts that need no display: clock, worker threads, dialog
// units and the copying of texts into callers' buffers.

#include "platform/framework/clock.h"
#include "platform/framework/dialog_units.h"
#include "platform/framework/text_buffers.h"
#include "platform/framework/worker_thread.h"

#include <QString>

#include <gtest/gtest.h>

#include <future>
#include <thread>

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

} // namespace

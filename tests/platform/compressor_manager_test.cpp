/*
 * Checks how the compressor manager finds, opens and closes drivers, using a fake driver inside
 * the test program. The driver logs its messages in received, and the tests compare that log with
 * the expected order. Both it and lastOpenedHandler are globals shared by the tests, so received
 * is cleared before each stretch that is compared. Tests that install the driver remove it again
 * at the end.
 */
#include "platform/vfw/compressor_manager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vfw;

namespace {

// A driver that records the messages it gets and serves two handlers.
std::vector<unsigned int> received;
// Set only when an open is accepted, so a refused handler leaves the previous value.
DWORD lastOpenedHandler = 0;

LRESULT fakeDriver(DWORD_PTR id, HDRVR, unsigned int msg, LPARAM p1, LPARAM p2)
{
    received.push_back(msg);
    switch (msg) {
    case DRV_LOAD:
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_FREE:
    case DRV_CLOSE:
        return 1;
    case DRV_OPEN: {
        auto* open = reinterpret_cast<ICOPEN*>(p2);
        // The comparison is exact, so both spellings of ABCD are listed; WXYZ is accepted here but
        // never installed by name.
        if (open->fccHandler != fourCC('A', 'B', 'C', 'D') &&
            open->fccHandler != fourCC('a', 'b', 'c', 'd') &&
            open->fccHandler != fourCC('W', 'X', 'Y', 'Z'))
            return 0;
        lastOpenedHandler = open->fccHandler;
        return 77;
    }
    case ICM_GETSTATE:
        // A null buffer gets a fixed size. Otherwise the answer mixes in id, so 77 + 5 = 82 proves
        // that the value from DRV_OPEN came back.
        return p1 == 0 ? 1234 : static_cast<LRESULT>(id) + p2;
    default:
        return ICERR_UNSUPPORTED;
    }
}

const DWORD kType = ICTYPE_VIDEO;

} // namespace

TEST(CompressorManager, OpenSendCloseFollowTheDriverProtocol)
{
    received.clear();
    ASSERT_TRUE(ICInstall(kType, fourCC('A', 'B', 'C', 'D'),
                          reinterpret_cast<LPARAM>(&fakeDriver), nullptr, ICINSTALL_FUNCTION));
    // Handlers match without regard to case.
    HIC hic = ICOpen(kType, fourCC('a', 'b', 'c', 'd'), ICMODE_COMPRESS);
    ASSERT_NE(hic, nullptr);
    EXPECT_EQ(ICSendMessage(hic, ICM_GETSTATE, 0, 0), 1234);
    // The driver sees the instance id it handed out at DRV_OPEN.
    EXPECT_EQ(ICSendMessage(hic, ICM_GETSTATE, 1, 5), 77 + 5);
    ICClose(hic);
    EXPECT_EQ(received, (std::vector<unsigned int>{DRV_LOAD, DRV_ENABLE, DRV_OPEN, ICM_GETSTATE,
                                                   ICM_GETSTATE, DRV_CLOSE, DRV_DISABLE, DRV_FREE}));
    EXPECT_TRUE(ICRemove(kType, fourCC('A', 'B', 'C', 'D'), 0));
    // The driver would still accept ABCD, so the null result shows that it is no longer asked.
    EXPECT_EQ(ICOpen(kType, fourCC('A', 'B', 'C', 'D'), ICMODE_COMPRESS), nullptr);
}

TEST(CompressorManager, OtherHandlersAreOfferedToTheInstalledDrivers)
{
    ASSERT_TRUE(ICInstall(kType, fourCC('A', 'B', 'C', 'D'),
                          reinterpret_cast<LPARAM>(&fakeDriver), nullptr, ICINSTALL_FUNCTION));
    HIC hic = ICOpen(kType, fourCC('W', 'X', 'Y', 'Z'), ICMODE_COMPRESS);
    ASSERT_NE(hic, nullptr);
    EXPECT_EQ(lastOpenedHandler, fourCC('W', 'X', 'Y', 'Z'));
    // The instance reports the handler it was opened with, not the ABCD the driver was installed
    // under.
    EXPECT_EQ(ICHandler(hic), fourCC('W', 'X', 'Y', 'Z'));
    // Two open instances: the driver is freed only after the last one closes.
    HIC second = ICOpen(kType, fourCC('A', 'B', 'C', 'D'), ICMODE_COMPRESS);
    ASSERT_NE(second, nullptr);
    // Leaves only the closing messages to compare.
    received.clear();
    ICClose(hic);
    EXPECT_EQ(received, std::vector<unsigned int>{DRV_CLOSE});
    ICClose(second);
    // The log was not cleared in between, so the first entry is the earlier close of hic.
    EXPECT_EQ(received, (std::vector<unsigned int>{DRV_CLOSE, DRV_CLOSE, DRV_DISABLE, DRV_FREE}));
    // A handler that no driver accepts, and a type nobody installed.
    EXPECT_EQ(ICOpen(kType, fourCC('N', 'O', 'N', 'E'), ICMODE_COMPRESS), nullptr);
    // The handler is installed, but under another type, and the type must match too.
    EXPECT_EQ(ICOpen(fourCC('a', 'u', 'd', 'c'), fourCC('A', 'B', 'C', 'D'), ICMODE_COMPRESS), nullptr);
    ICRemove(kType, fourCC('A', 'B', 'C', 'D'), 0);
}

TEST(CompressorManager, InstallNeedsAFunction)
{
    // The flag without a function and the function without the flag are both refused, so there is
    // nothing to remove afterwards.
    EXPECT_FALSE(ICInstall(kType, fourCC('A', 'B', 'C', 'D'), 0, nullptr, ICINSTALL_FUNCTION));
    EXPECT_FALSE(ICInstall(kType, fourCC('A', 'B', 'C', 'D'),
                           reinterpret_cast<LPARAM>(&fakeDriver), nullptr, 0));
}

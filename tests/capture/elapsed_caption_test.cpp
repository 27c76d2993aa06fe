/*
 * Checks that elapsedCaption splits seconds into minutes and remainder: 65 gives 1 and 5.
 */
#include "capture/elapsed_caption.h"

#include <gtest/gtest.h>

TEST(ElapsedCaption, MinutesAndSecondsUnpadded)
{
    EXPECT_EQ(elapsedCaption(1), "0:1");
    EXPECT_EQ(elapsedCaption(65), "1:5");
    EXPECT_EQ(elapsedCaption(600), "10:0");
    EXPECT_EQ(elapsedCaption(3600), "60:0"); // no hours
    EXPECT_EQ(elapsedCaption(4294967295u), "71582788:15");
}

#include "audio/mp3_format.h"
#include "audio/mp3_write.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

TEST(Mp3Format, IsTheThirtyBytesOfTheFile)
{
    const std::array<unsigned char, 30> expected = {
        0x55, 0x00,              // MPEG Layer III
        0x02, 0x00,              // two channels
        0x44, 0xAC, 0x00, 0x00,  // 44100 samples a second
        0x80, 0x3E, 0x00, 0x00,  // 16000 bytes a second
        0x01, 0x00,              // block alignment
        0x00, 0x00,              // bits per sample
        0x0C, 0x00,              // 12 bytes of extra data
        0x01, 0x00,              // MPEG
        0x02, 0x00, 0x00, 0x00,  // padding off
        0xAB, 0x01,              // block size 427
        0x01, 0x00,              // one frame per block
        0x71, 0x05,              // codec delay 1393
    };
    std::array<unsigned char, sizeof mp3Format> bytes{};
    std::memcpy(bytes.data(), &mp3Format, sizeof mp3Format);
    EXPECT_EQ(bytes, expected);
}

TEST(Mp3Write, PositionsGoInTwoByteUnitsAndBytesAreExact)
{
    struct Step {
        int byteCount;
        LONG start;
        LONG samples;
        DWORD positionAfter;
    };
    // Writes of one recording in order; the last is the encoder's flush.
    const Step steps[] = {
        {417, 0, 209, 209},
        {418, 209, 209, 418},
        {0, 418, 0, 418},       // no bytes: still a write, of nothing
        {1, 418, 1, 419},
        {7200, 419, 3600, 4019},
        {300, 4019, 150, 4169},  // the flush lands where the last write left
    };
    DWORD position = 0;
    for (const Step& step : steps) {
        std::optional<Mp3Write> write = planMp3Write(position, step.byteCount);
        ASSERT_TRUE(write.has_value()) << step.byteCount;
        EXPECT_EQ(write->start, step.start) << step.byteCount;
        EXPECT_EQ(write->samples, step.samples) << step.byteCount;
        EXPECT_EQ(write->bytes, step.byteCount);
        EXPECT_EQ(position, step.positionAfter) << step.byteCount;
    }
}

TEST(Mp3Write, AnEncoderErrorWritesNothingAndKeepsThePosition)
{
    DWORD position = 209;
    EXPECT_FALSE(planMp3Write(position, -1).has_value());
    EXPECT_EQ(position, 209u);
}

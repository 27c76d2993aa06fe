// Run with ALSA_CONFIG_PATH naming an ALSA configuration whose default and
// null PCMs only make silence and which reaches no sound card.
#include "platform/wavein/wave_in.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace wavein;

TEST(NoCaptureDevice, NothingCountsAndTheSystemsChoiceDoesNotOpen)
{
    ASSERT_NE(std::getenv("ALSA_CONFIG_PATH"), nullptr);
    EXPECT_EQ(waveInGetNumDevs(), 0u);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    HWAVEIN device = nullptr;
    EXPECT_EQ(waveInOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(device, nullptr);
}

// Whole recordings with sound, made by the recording thread on the harness's
// display while the harness's sound server plays a steady 440 Hz tone into
// the default input: the file holds MP3 sound as stream 0 and the picture as
// stream 1, and the sound is the tone from the picture's first moment to its
// last.
#include "tests/audio/sound_recording.h"

#include <gtest/gtest.h>

using namespace sound_test;

TEST(RecordingSound, SixSecondsOfToneFromThePicturesFirstMomentToItsLast)
{
    enterFolder("six-seconds");
    const fs::path file = record(15, waitMs(6000));
    expectSoundAsLongAsPicture(file, 15);
    EXPECT_GT(pictureSeconds(file, 15), 5.0);
    expectToneThroughout(file, 15);
}

TEST(RecordingSound, RecordingsStoppedAtOnceAreValidOneAfterAnother)
{
    enterFolder("stopped-at-once");
    // Stop 0.3 s after Start: the picture may not have begun yet.
    const fs::path first = record(15, waitMs(300));
    expectSoundAsLongAsPicture(first, 15);
    const fs::path second = record(25, waitMs(1500));
    expectSoundAsLongAsPicture(second, 25);
    EXPECT_GT(pictureSeconds(second, 25), 1.0);
    expectToneThroughout(second, 25);
}

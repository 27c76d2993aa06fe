// The MP3 audio stream of the recording's file: the LAME encoder, its output
// buffer and the "auds" stream its bytes go into, written block by block by
// the audio thread.
#pragma once

#include "platform/types/win_types.h"

// Sets up the encoder (44100 Hz, stereo, LAME's defaults: 128 kbit/s) and
// its output buffer. Called on the recording thread before the audio thread
// starts; everything else here runs on the audio thread.
void openMp3Encoder();

// The frames by which the decoded sound lags the sound handed to the
// encoder: the encoder's delay and the decoder's. Sound that is to be heard
// at a moment is handed over that many frames ahead of it. 0 without an
// encoder, or once it is closed.
int mp3SoundDelay();

// Creates the audio stream in the recording's file with its header and the
// MP3 format; the next write goes to position 0. When the stream cannot be
// created, the encoder still runs and nothing is written.
void createAudioStream();

// Encodes byteCount bytes of 16-bit stereo PCM (whole frames are taken) and
// writes the MP3 bytes the encoder gives back.
void writeAudioBlock(const char* data, DWORD byteCount);

// Flushes and closes the encoder and writes its last bytes.
void finishAudioStream();

// Frees the output buffer and releases the audio stream; the file may be
// closed afterwards.
void releaseAudioStream();

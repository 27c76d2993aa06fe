// Runs one recording with the recording engine alone, without the panel,
// for the recording benchmark: the same recording thread, screen module and
// codec module as the program, the panel's settings given as options. The
// benchmark steers it over standard input so that it can read the process's
// CPU time right before the recording starts and right after the file is
// complete:
//
//   record_engine [--fps N] [--sound 0|1] [--cursor 0|1]
//
// prints "ready"; on the line "start" it starts the recording and prints
// "recording"; on the line "stop" (or the end of input) it asks the
// recording to stop, waits until the recording thread has ended and prints
// "finished"; then it ends at the end of its input. The file is written
// into the current folder under the program's own name ("YYYY-MM-DD
// HH-MM-SS.avi").
#include "capture/recording_thread.h"
#include "platform/kernel/worker_thread.h"
#include "shared/recording_state.h"
#include "text/configuration_texts.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

// The process-wide recording state, which the program keeps with its panel.
RecordingState recordingState;

namespace {

void usage()
{
    std::fprintf(stderr, "usage: record_engine [--fps N] [--sound 0|1] [--cursor 0|1]\n");
    std::exit(2);
}

void say(const char* word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

// The next line of input, or "" at its end.
std::string nextCommand()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return "";
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    int fps = 25;
    int sound = 1;
    int cursor = 1;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            usage();
        const std::string name = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (name == "--fps" && value >= 1 && value <= 1000)
            fps = value;
        else if (name == "--sound" && (value == 0 || value == 1))
            sound = value;
        else if (name == "--cursor" && (value == 0 || value == 1))
            cursor = value;
        else
            usage();
    }

    // What the panel decodes from its configuration texts.
    codecHandlerText = "H264";
    directDrawLibraryText = "trelvik-ddraw.so";
    directDrawEntryText = "DirectDrawCreate";

    say("ready");
    if (nextCommand() != "start")
        return 2;

    // What the Start button sets before it starts the recording thread.
    recordingState.framesPerSecond = fps;
    recordingState.recordAudio = sound;
    recordingState.drawCursor = cursor;
    recordingState.elapsedSeconds = 0;
    recordingState.stopRequested.store(StopState::recording, std::memory_order_release);
    if (!beginRecordingThread()) {
        std::fprintf(stderr, "record_engine: the recording thread did not start\n");
        return 1;
    }
    say("recording");

    const std::string command = nextCommand();
    if (command != "stop" && !command.empty())
        std::fprintf(stderr, "record_engine: \"%s\" taken as stop\n", command.c_str());
    recordingState.stopRequested.store(StopState::stopped, std::memory_order_release);
    while (recordingThreadActive())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    say("finished");

    std::string rest;
    while (std::getline(std::cin, rest)) {
    }
    platform::joinWorkerThreads();
    return 0;
}

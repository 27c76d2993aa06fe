/*
 * Defines the single process-wide state that the recording code reads and writes.
 */
#include "capture/recording_state.h"

RecordingState recordingState;

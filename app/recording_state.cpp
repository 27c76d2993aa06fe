/*
 * Defines the one RecordingState that panel and recording thread share.
 */
#include "shared/recording_state.h"

RecordingState recordingState;

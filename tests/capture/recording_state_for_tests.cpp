// The program defines the process-wide recording state with its panel;
// tests of the engine without the panel define it here.
#include "shared/recording_state.h"

RecordingState recordingState;

/*
 * Defines the frame description and the two stream pointers, initially null.
 */
#include "capture/video_stream.h"

FrameFormat videoFormat{};
avifile::PAVISTREAM plainVideoStream = nullptr;
avifile::PAVISTREAM videoStream = nullptr;

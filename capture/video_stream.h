// The video of the current recording: the description of its uncompressed
// frames and the streams they are written to.
#pragma once

#include "capture/frame_format.h"
#include "platform/avifile/avifile.h"
#include "platform/vfw/driver_protocol.h"

// The frames as the screen grabber leaves them: the 40-byte header, with
// colour masks after it only for 16-bit pixels other than 5-6-5, no colour
// table; header.biSizeImage is the byte count of every frame write.
extern FrameFormat videoFormat;
// The stream in the file, and the compressed stream made on top of it into
// which the frames are written.
extern avifile::PAVISTREAM plainVideoStream;
extern avifile::PAVISTREAM videoStream;

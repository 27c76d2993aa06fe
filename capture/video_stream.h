// The video of the current recording: the description of its uncompressed
// frames and the streams they are written to.
#pragma once

#include "platform/avifile/avifile.h"
#include "platform/vfw/driver_protocol.h"

// The frames as the screen grabber leaves them: 40 bytes, no colour table;
// biSizeImage is the byte count of every frame write.
extern vfw::BITMAPINFOHEADER videoFormat;
// The stream in the file, and the compressed stream made on top of it into
// which the frames are written.
extern avifile::PAVISTREAM plainVideoStream;
extern avifile::PAVISTREAM videoStream;

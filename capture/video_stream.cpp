#include "capture/video_stream.h"

vfw::BITMAPINFOHEADER videoFormat{};
avifile::PAVISTREAM plainVideoStream = nullptr;
avifile::PAVISTREAM videoStream = nullptr;

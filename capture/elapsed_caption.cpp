/*
 * Splits by 60 without padding: 65 seconds give "1:5", 3600 give "60:0".
 */
#include "capture/elapsed_caption.h"

#include <cstdio>

std::string elapsedCaption(std::uint32_t elapsedSeconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u:%u", elapsedSeconds / 60, elapsedSeconds % 60);
    return text;
}

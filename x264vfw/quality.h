// How the Video for Windows quality scale maps onto x264's rate factor.
#pragma once

#include "platform/vfw/driver_protocol.h"

namespace x264vfw {

constexpr vfw::DWORD kDefaultQuality = 7500;

// A straight line from quality 0 (rate factor 46, a blurred picture) to
// quality 10000 (rate factor 10, nearly transparent): rf = 46 - 0.0036 q.
// The default 7500 lands on 19, where one-pixel strokes of small screen text
// come through sharp. Qualities above 10000 (ICQUALITY_DEFAULT among them)
// are not on the scale; callers treat them as "no quality given".
double rateFactorForQuality(vfw::DWORD quality);

bool isOnQualityScale(vfw::DWORD quality);

} // namespace x264vfw

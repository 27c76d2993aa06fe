/*
 * Clamps a quality to 10000 before the linear mapping, so the rate factor never drops below 10.
 */
#include "x264vfw/quality.h"

namespace x264vfw {

double rateFactorForQuality(vfw::DWORD quality)
{
    if (quality > vfw::ICQUALITY_HIGH)
        quality = vfw::ICQUALITY_HIGH;
    return 46.0 - 0.0036 * static_cast<double>(quality);
}

bool isOnQualityScale(vfw::DWORD quality)
{
    return quality <= vfw::ICQUALITY_HIGH;
}

} // namespace x264vfw

/*
 * Turns template boxes into pixels with integer arithmetic, scaling and rounding each coordinate
 * and size separately through MulDiv.
 */
#include "platform/framework/dialog_units.h"

#include <cstdint>

namespace platform {

DialogBaseUnits dialogBaseUnits(int widthOfLetters, int fontHeight)
{
    // Both divisions truncate: a width of 345 gives 13, then 14 / 2 = 7.
    return DialogBaseUnits{(widthOfLetters / 26 + 1) / 2, fontHeight};
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    // Half the divisor is added to the magnitude, before the sign returns: 3 * 6 / 4 gives (18 +
    // 2) / 4 = 5, and -3 gives -5.
    const std::int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (product < 0 ? -product : product) + half;
    const std::int64_t quotient = magnitude / (denominator < 0 ? -denominator : denominator);
    return static_cast<int>(negative ? -quotient : quotient);
}

PixelBox dialogBoxToPixels(int x, int y, int cx, int cy, DialogBaseUnits units)
{
    return PixelBox{MulDiv(x, units.x, 4), MulDiv(y, units.y, 8), MulDiv(cx, units.x, 4),
                    MulDiv(cy, units.y, 8)};
}

} // namespace platform

// Dialog units, the measure of dialog templates. A horizontal unit is a
// quarter of the dialog font's average character width, a vertical unit an
// eighth of its height, so a dialog keeps its proportions with its font.
#pragma once

namespace platform {

// The dialog font's average character width and height in pixels.
struct DialogBaseUnits {
    int x;
    int y;
};

// Base units from the width of the 52 letters A-Z a-z and the font height,
// as Windows derives them: x = (width / 26 + 1) / 2, y = height.
DialogBaseUnits dialogBaseUnits(int widthOfLetters, int fontHeight);

// number * numerator / denominator, rounded half away from zero; -1 when
// denominator is 0.
int MulDiv(int number, int numerator, int denominator);

struct PixelBox {
    int x;
    int y;
    int width;
    int height;
};

// A box in dialog units (x and width by x / 4, y and height by y / 8).
PixelBox dialogBoxToPixels(int x, int y, int cx, int cy, DialogBaseUnits units);

} // namespace platform

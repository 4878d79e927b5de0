#include "accurate/colour.h"

#include "video/display.h"

namespace accurate {

uint32_t EmphasisedRgb(uint8_t colour, int emphasis)
{
    const uint32_t rgb = NES_RGB[colour & 0x3F];
    emphasis &= 7;
    if (emphasis == 0 || (colour & 0x0E) == 0x0E) return rgb;
    // The signal falls to about four fifths during the phases a bit
    // darkens; in RGB, each other component by that much per bit.
    constexpr uint32_t DARKEN = 205;  // of 256
    uint32_t out = 0;
    for (int component = 0; component < 3; ++component) {  // red, green, blue
        uint32_t level = (rgb >> (16 - 8 * component)) & 0xFF;
        for (int bit = 0; bit < 3; ++bit)
            if ((emphasis >> bit & 1) && bit != component) level = level * DARKEN / 256;
        out |= level << (16 - 8 * component);
    }
    return out;
}

}  // namespace accurate

// What the skin should look like, written out from the layout rather than
// taken from the code under test: each piece's place in the client area and
// its rectangle in the atlas, for a size mode, activation and run state.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <vector>

#include "resources/resources.h"

namespace skin_test {

struct Placed {
    const char* name;
    QPoint at;
    QRect source;
};

inline std::vector<Placed> ExpectedPieces(int mode, int active, int running)
{
    const int a = 24 * active;
    std::vector<Placed> pieces;
    if (mode == 2) {
        pieces.push_back({"narrow title", {0, 0}, QRect(0, 48 + a, 204, 23)});
        pieces.push_back({"glyphs of mode 2", {204, 0}, QRect(323, 48 + a, 58, 23)});
    } else {
        pieces.push_back({"wide title", {0, 0}, QRect(0, a, 572, 23)});
        pieces.push_back({"glyphs", {572, 0}, QRect(mode == 0 ? 205 : 264, 48 + a, 58, 23)});
    }
    pieces.push_back({"CARTRIDGE INFORMATION", {262, 26}, QRect(0, 97, 366, 10)});
    pieces.push_back({"COMMANDS", {262, 162}, QRect(0, 109, 366, 10)});
    pieces.push_back({"console", {292, 187}, QRect(93 * running, 156, 93, 43)});
    // 633 wide in the layout; only the atlas's 630 columns exist.
    pieces.push_back({"NES HARDWARE", {0, 272}, QRect(0, 121, 630, 10)});
    pieces.push_back({"MEMORY", {0, 287}, QRect(0, 132, 256, 11)});
    pieces.push_back({"REGISTERS", {0, 370}, QRect(0, 144, 256, 11)});
    return pieces;
}

// The atlas decoded on its own, not through the program's copy.
inline QImage Atlas()
{
    const resources::Image art = resources::LoadImage(resources::Kind::Bitmap, 141);
    QImage image(art.width, art.height, QImage::Format_RGB32);
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) image.setPixel(x, y, 0xFF000000u | art.At(x, y));
    return image;
}

}  // namespace skin_test

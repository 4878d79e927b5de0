// The embedded artwork against the layout the program copies from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "resources/resources.h"

namespace {

using resources::Image;
using resources::Kind;

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;

int Red(uint32_t rgb) { return (rgb >> 16) & 0xFF; }
int Green(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
int Blue(uint32_t rgb) { return rgb & 0xFF; }
bool Reddish(uint32_t rgb) { return Red(rgb) >= 200 && Green(rgb) < 80 && Blue(rgb) < 80; }

struct Rect {
    int x, y, w, h;
};

int CountIf(const Image& image, Rect r, bool (*test)(uint32_t))
{
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += test(image.At(x, y)) ? 1 : 0;
    return n;
}
bool NotBlack(uint32_t rgb) { return rgb != kBlack; }
int Lit(const Image& image, Rect r) { return CountIf(image, r, NotBlack); }
long Brightness(const Image& image, Rect r)
{
    long sum = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const uint32_t c = image.At(x, y);
            sum += Red(c) + Green(c) + Blue(c);
        }
    return sum;
}

// Bits per pixel from the embedded file's header.
int BitsPerPixel(Kind kind, int id)
{
    const resources::Blob blob = resources::Find(kind, id);
    return blob.size > 29 ? blob.data[28] | (blob.data[29] << 8) : 0;
}

struct Resource {
    Kind kind;
    int id;
    int width, frameHeight, frames, bits;
};

const Resource kResources[] = {
    {Kind::Bitmap, 141, 630, 400, 1, 24}, {Kind::Bitmap, 142, 300, 500, 1, 8},
    {Kind::Icon, 128, 48, 48, 1, 24},     {Kind::Clip, 147, 62, 18, 3, 8},
    {Kind::Clip, 148, 62, 18, 3, 8},      {Kind::Clip, 150, 120, 18, 3, 8},
    {Kind::Clip, 152, 120, 18, 3, 8},     {Kind::Clip, 153, 62, 18, 3, 8},
    {Kind::Clip, 154, 62, 18, 3, 8},      {Kind::Clip, 156, 62, 18, 3, 8},
    {Kind::Clip, 158, 62, 18, 3, 8},      {Kind::Clip, 159, 62, 18, 3, 8},
    {Kind::Clip, 160, 62, 18, 3, 8},      {Kind::Clip, 162, 62, 18, 3, 8},
    {Kind::Clip, 163, 62, 18, 3, 8},      {Kind::Clip, 164, 62, 18, 3, 8},
    {Kind::Clip, 165, 72, 18, 3, 8},      {Kind::Clip, 166, 62, 18, 3, 8},
    {Kind::Clip, 167, 62, 18, 3, 8},      {Kind::Clip, 169, 120, 18, 3, 8},
    {Kind::Clip, 171, 117, 18, 3, 8},     {Kind::Clip, 172, 52, 18, 3, 8},
    {Kind::Clip, 174, 52, 18, 3, 8},      {Kind::Clip, 177, 30, 32, 4, 8},
    {Kind::Clip, 178, 52, 18, 3, 8},      {Kind::Clip, 179, 72, 18, 3, 8},
};

TEST(Artwork, EveryResourceHasItsSizeFramesAndDepth)
{
    for (const Resource& r : kResources) {
        SCOPED_TRACE("resource " + std::to_string(r.id));
        const Image image = resources::LoadImage(r.kind, r.id);
        EXPECT_EQ(image.width, r.width);
        EXPECT_EQ(image.height, r.frameHeight * r.frames);
        EXPECT_EQ(resources::Find(r.kind, r.id).frames, r.frames);
        EXPECT_EQ(BitsPerPixel(r.kind, r.id), r.bits);
    }
}

// Button faces: red label on black, pressed one pixel right and down, grey
// when disabled, centred with a margin inside the clip.
TEST(Artwork, ButtonFacesFollowTheThreeLooks)
{
    for (const Resource& r : kResources) {
        if (r.kind != Kind::Clip || r.id == 177) continue;
        SCOPED_TRACE("clip " + std::to_string(r.id));
        const Image clip = resources::LoadImage(r.kind, r.id);
        ASSERT_EQ(clip.height, 3 * r.frameHeight);
        const int w = r.width, h = r.frameHeight;
        auto at = [&](int frame, int x, int y) { return clip.At(x, y + frame * h); };

        int left = w, right = -1, top = h, bottom = -1, red = 0, notRed = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t normal = at(0, x, y);
                if (normal == kBlack) continue;
                (normal == kRed ? red : notRed) += 1;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        ASSERT_GT(red, 20);
        EXPECT_EQ(notRed, 0);
        // Margin of at least 2 pixels also for the pressed frame's extra pixel.
        EXPECT_GE(left, 2);
        EXPECT_GE(top, 2);
        EXPECT_LE(right + 1, w - 3);
        EXPECT_LE(bottom + 1, h - 3);
        // Centred: the label and its pressed copy together sit in the middle.
        EXPECT_LE(std::abs((left + right + 1) - (w - 1)), 2);
        EXPECT_LE(std::abs((top + bottom + 1) - (h - 1)), 2);

        int badPressed = 0, badDisabled = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t shifted = x > 0 && y > 0 ? at(0, x - 1, y - 1) : kBlack;
                badPressed += at(1, x, y) != shifted;
                const uint32_t grey = at(2, x, y);
                const bool darkGrey = Red(grey) == Green(grey) && Green(grey) == Blue(grey) &&
                                      Red(grey) > 40 && Red(grey) < 160;
                badDisabled += at(0, x, y) == kBlack ? grey != kBlack : !darkGrey;
            }
        EXPECT_EQ(badPressed, 0);
        EXPECT_EQ(badDisabled, 0);
    }
}

TEST(Artwork, StepClipWalksOnBlack)
{
    const Image clip = resources::LoadImage(Kind::Clip, 177);
    ASSERT_EQ(clip.height, 4 * 32);
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        const int y0 = 32 * f;
        EXPECT_EQ(clip.At(0, y0), kBlack);
        EXPECT_EQ(clip.At(29, y0), kBlack);
        EXPECT_EQ(clip.At(0, y0 + 31), kBlack);
        EXPECT_EQ(clip.At(29, y0 + 31), kBlack);
        EXPECT_GT(Lit(clip, {0, y0, 30, 32}), 150);
        // Each step changes the picture.
        const int next = 32 * ((f + 1) % 4);
        int changed = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 30; ++x) changed += clip.At(x, y0 + y) != clip.At(x, next + y);
        EXPECT_GT(changed, 10);
    }
}

TEST(Artwork, StartupPictureHoldsLogoAndRobotOnBlack)
{
    const Image art = resources::LoadImage(Kind::Bitmap, 142);
    ASSERT_EQ(art.width, 300);
    ASSERT_EQ(art.height, 500);
    // The animation keys each piece on its own top-left pixel.
    EXPECT_EQ(art.At(0, 27), kBlack);
    EXPECT_EQ(art.At(0, 79), kBlack);
    const Rect logo = {0, 27, 183, 50}, robot = {0, 79, 183, 150};
    EXPECT_GT(Lit(art, logo), 1500);
    EXPECT_GT(Lit(art, robot), 8000);
    // The robot is one solid figure: its middle column has no key-coloured
    // gap from the top of the head to the feet.
    int first = -1, last = -1;
    for (int y = robot.y; y < robot.y + robot.h; ++y)
        if (art.At(91, y) != kBlack) {
            if (first < 0) first = y;
            last = y;
        }
    ASSERT_GE(first, 0);
    for (int y = first + 6; y <= last - 12; ++y) EXPECT_NE(art.At(91, y), kBlack) << "row " << y;
    // Everything outside the two pieces is black.
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x) {
            const bool inLogo = x < 183 && y >= logo.y && y < logo.y + logo.h;
            const bool inRobot = x < 183 && y >= robot.y && y < robot.y + robot.h;
            if (!inLogo && !inRobot) {
                ASSERT_EQ(art.At(x, y), kBlack) << "at " << x << "," << y;
            }
        }
}

TEST(Artwork, IconIsDrawn)
{
    const Image icon = resources::LoadImage(Kind::Icon, 128);
    ASSERT_EQ(icon.width, 48);
    EXPECT_GT(Lit(icon, {0, 0, 48, 48}), 48 * 48 / 3);
}

class SkinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        skin = resources::LoadImage(Kind::Bitmap, 141);
        ASSERT_EQ(skin.width, 630);
        ASSERT_EQ(skin.height, 400);
    }
    Image skin;
};

TEST_F(SkinTest, EveryPieceIsDrawnAndActiveLooksAreBrighter)
{
    struct Piece {
        const char* name;
        Rect inactive;
        bool hasActive;
    };
    const Piece pieces[] = {
        {"wide title", {0, 0, 572, 23}, true},
        {"narrow title", {0, 48, 204, 23}, true},
        {"glyphs of mode 0", {205, 48, 58, 23}, true},
        {"glyphs of mode 1", {264, 48, 58, 23}, true},
        {"glyphs of mode 2", {323, 48, 58, 23}, true},
        {"CARTRIDGE INFORMATION", {0, 97, 366, 10}, false},
        {"COMMANDS", {0, 109, 366, 10}, false},
        {"NES HARDWARE", {0, 121, 630, 10}, false},
        {"MEMORY", {0, 132, 256, 11}, false},
        {"REGISTERS", {0, 144, 256, 11}, false},
        {"console, stopped", {0, 156, 93, 43}, false},
        {"console, running", {93, 156, 93, 43}, false},
        {"console, loading", {186, 156, 93, 43}, false},
        {"CPU panel", {0, 201, 363, 156}, false},
    };
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.name);
        EXPECT_GT(Lit(skin, p.inactive), 100);
        if (p.hasActive) {
            const Rect active = {p.inactive.x, p.inactive.y + 24, p.inactive.w, p.inactive.h};
            EXPECT_GT(Brightness(skin, active), Brightness(skin, p.inactive) * 3 / 2);
        }
    }
    // Captions carry red letters.
    for (int y : {97, 109, 121, 132, 144}) EXPECT_GT(CountIf(skin, {10, y, 120, 10}, Reddish), 20) << y;
}

TEST_F(SkinTest, GlyphBoxesAndTheirPictogramsDifferByMode)
{
    for (int active = 0; active < 2; ++active)
        for (int piece = 0; piece < 3; ++piece) {
            const int px = 205 + 59 * piece, py = 48 + 24 * active;
            for (int box = 0; box < 4; ++box) {
                SCOPED_TRACE("piece " + std::to_string(piece) + " box " + std::to_string(box));
                const int bx = px + 3 + 10 * box, by = py + 7;
                EXPECT_NE(skin.At(bx + 4, by), kBlack);      // top edge
                EXPECT_NE(skin.At(bx + 4, by + 8), kBlack);  // bottom edge
                EXPECT_GT(Lit(skin, {bx + 2, by + 2, 5, 5}), 2);
            }
        }
    // Each piece shows minimise, the other two modes in order, and close.
    auto same = [&](int ax, int bx) {
        for (int y = 48; y < 48 + 23; ++y)
            for (int x = 0; x < 9; ++x)
                if (skin.At(ax + x, y) != skin.At(bx + x, y)) return false;
        return true;
    };
    const int p0 = 205 + 3, p1 = 264 + 3, p2 = 323 + 3;
    EXPECT_TRUE(same(p0, p1) && same(p0, p2));                // minimise
    EXPECT_TRUE(same(p0 + 30, p1 + 30) && same(p0 + 30, p2 + 30));  // close
    EXPECT_TRUE(same(p1 + 10, p2 + 10));                      // mode 0
    EXPECT_TRUE(same(p0 + 10, p2 + 20));                      // mode 1
    EXPECT_TRUE(same(p0 + 20, p1 + 20));                      // mode 2
    EXPECT_FALSE(same(p1 + 10, p0 + 10));
    EXPECT_FALSE(same(p1 + 10, p1 + 20));
    EXPECT_FALSE(same(p0 + 10, p0 + 20));
    EXPECT_FALSE(same(p0, p0 + 30));
}

// Switching between stopped and running repaints only the power light, so
// the two console pictures must differ only there.
TEST_F(SkinTest, ConsolePicturesDifferOnlyWhereTheProgramRepaints)
{
    int insideLight = 0, outsideLight = 0, lidChanged = 0;
    for (int y = 0; y < 43; ++y)
        for (int x = 0; x < 93; ++x) {
            const bool light = x >= 8 && x < 23 && y >= 32 && y < 43;
            const bool differs = skin.At(x, 156 + y) != skin.At(93 + x, 156 + y);
            (light ? insideLight : outsideLight) += differs;
            lidChanged += !light && skin.At(x, 156 + y) != skin.At(186 + x, 156 + y);
        }
    EXPECT_GT(insideLight, 4);
    EXPECT_EQ(outsideLight, 0);
    EXPECT_GT(lidChanged, 100);
    // The lit light is red.
    EXPECT_GT(CountIf(skin, {93 + 8, 156 + 32, 15, 11}, Reddish), 4);
}

TEST_F(SkinTest, CpuPanelLeavesTheProgramsCellsBlack)
{
    struct Field {
        const char* name;
        int valueX, valueY, chars, bitsX, bitsY, bits;
    };
    const Field fields[] = {
        {"PC", 95, -2, 6, 3, 13, 16}, {"A", 49, 29, 4, 3, 44, 8},  {"Y", 49, 62, 4, 3, 77, 8},
        {"X", 49, 95, 4, 3, 110, 8},  {"S", 49, 126, 4, 3, 141, 8}, {"P", 315, -2, 4, 269, 13, 8},
    };
    const int top = 201;
    for (const Field& f : fields) {
        SCOPED_TRACE(f.name);
        const int vy = std::max(f.valueY, 0);
        const int vh = f.valueY + 14 - vy;
        EXPECT_EQ(Lit(skin, {f.valueX, top + vy, 7 * f.chars, vh}), 0);
        // The red label lies left of the value on the same rows.
        EXPECT_GT(CountIf(skin, {f.bitsX, top + vy, f.valueX - f.bitsX, vh}, Reddish), 10);
        for (int k = 0; k < f.bits; ++k) {
            const int x = f.bitsX + 12 * k;
            EXPECT_EQ(Lit(skin, {x, top + f.bitsY, 7, 14}), 0) << "digit " << k;
            // Box edges just outside the digit cell.
            EXPECT_NE(skin.At(x - 2, top + f.bitsY + 6), kBlack) << "box " << k;
            EXPECT_NE(skin.At(x + 8, top + f.bitsY + 6), kBlack) << "box " << k;
            EXPECT_NE(skin.At(x + 3, top + f.bitsY - 1), kBlack) << "box " << k;
            EXPECT_NE(skin.At(x + 3, top + f.bitsY + 14), kBlack) << "box " << k;
        }
    }
    // Flag letters under the status bits, none under bit 5.
    for (int k = 0; k < 8; ++k) {
        const int n = CountIf(skin, {269 + 12 * k - 2, top + 28, 11, 10}, Reddish);
        if (k == 2) {
            EXPECT_EQ(n, 0);
        } else {
            EXPECT_GT(n, 3) << "bit " << 7 - k;
        }
    }
    // "Instruction" ends left of the disassembly line, which stays black.
    EXPECT_GT(CountIf(skin, {130, top + 48, 85, 14}, Reddish), 30);
    EXPECT_EQ(Lit(skin, {215, top + 48, 148, 14}), 0);
    // The step clip's place is black inside.
    EXPECT_EQ(Lit(skin, {135, top + 94, 30, 32}), 0);
}

}  // namespace

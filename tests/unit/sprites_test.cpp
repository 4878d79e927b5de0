// The sprite scanline renderer: which sprites cross a scanline, which pattern
// row they show, flips, priority, the eight-sprite rule and the two flags.
#include <vector>

#include "fixture.h"

namespace {

constexpr uint16_t BACKDROP = 0x0BAD;
constexpr uint16_t BACKGROUND = 0x0B60;  // a drawn background pixel
constexpr uint16_t PIXEL_BASE = 0x1000;  // g_nesPalette[i] = PIXEL_BASE + i
constexpr uint8_t SPRITE_COLOURS = 0x30;  // $3F10 + i holds SPRITE_COLOURS + i
constexpr uint8_t BLANK_TILE = 0xFF;      // of the $0000 table

struct Seen {
    int palette = -1;
    int tileLow = -1;  // tile AND 7
    int row = -1;      // row of the 8x8 pattern
    int table = -1;
};

class SpriteTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        for (int i = 0; i < 64; ++i) g_nesPalette[i] = uint16_t(PIXEL_BASE + i);
        for (int i = 0; i < 16; ++i) g_ppuMemory[0x3F10 + i] = uint8_t(SPRITE_COLOURS + i);
        g_backdropPixel = BACKDROP;
        for (int table = 0; table < 2; ++table)
            for (int tile = 0; tile < 256; ++tile)
                for (int row = 0; row < 8; ++row) SetPatternRow(table, tile, row);
        for (int row = 0; row < 16; ++row) g_ppuMemory[BLANK_TILE * 16 + row] = 0;
        for (int i = 0; i < 64; ++i) SetSprite(i, 0xF0, 0, 0, 0);  // all below the picture
        g_cpuMemory[0x2000] = 0x00;
        g_cpuMemory[0x2001] = 0x1E;  // everything shown
        g_renderWindow = 1;
    }

    // Pixels: marker, transparent, the row and the tile's low bits in base 3
    // (colours 1-3), the pattern table, transparent.
    static void SetPatternRow(int table, int tile, int row)
    {
        const int low = tile & 7;
        const int colours[8] = {3, 0, 1 + row / 3, 1 + row % 3, 1 + low / 3, 1 + low % 3, table ? 2 : 1, 0};
        WritePatternRow(table * 0x1000 + tile * 16 + row, colours);
    }

    static void SetSprite(int index, uint8_t y, uint8_t tile, uint8_t attributes, uint8_t x)
    {
        uint8_t* entry = g_spriteRam + 4 * index;
        entry[0] = y;
        entry[1] = tile;
        entry[2] = attributes;
        entry[3] = x;
    }

    // Draws the sprites of `scanline` over a row of `fill`.
    uint16_t* Render(int scanline, uint16_t fill = BACKGROUND)
    {
        g_scanline = scanline;
        display->linePointer = display->surfaceBits + scanline * display->pitchPixels;
        std::fill_n(display->linePointer, 272, fill);
        display->RenderSpriteLine();
        return display->linePointer;
    }

    static bool IsSpritePixel(uint16_t value)
    {
        return value >= PIXEL_BASE + SPRITE_COLOURS && value < PIXEL_BASE + SPRITE_COLOURS + 16;
    }

    // Reads back the sprite row drawn at x..x+7 (mirrored: right to left).
    static Seen Decode(const uint16_t* row, int x, bool mirrored, uint16_t under = BACKGROUND)
    {
        Seen seen;
        int colours[8];
        for (int k = 0; k < 8; ++k) {
            const uint16_t value = row[x + (mirrored ? 7 - k : k)];
            if (k == 1 || k == 7) {
                EXPECT_EQ(value, under) << "transparent pixel " << k;
                continue;
            }
            if (!IsSpritePixel(value)) {
                ADD_FAILURE() << "pixel " << k << " is " << value;
                return seen;
            }
            const int v = value - PIXEL_BASE - SPRITE_COLOURS;
            if (k == 0) seen.palette = v >> 2;
            EXPECT_EQ(seen.palette, v >> 2);
            colours[k] = v & 3;
        }
        EXPECT_EQ(colours[0], 3);
        seen.row = (colours[2] - 1) * 3 + colours[3] - 1;
        seen.tileLow = (colours[4] - 1) * 3 + colours[5] - 1;
        seen.table = colours[6] - 1;
        return seen;
    }

    static uint8_t Status() { return g_cpuMemory[0x2002]; }
};

TEST_F(SpriteTest, SpriteCoversTheLinesBelowItsY)
{
    struct Case {
        uint8_t control;
        int scanline;
        int row;  // within the sprite; -1: not on the scanline
    } cases[] = {
        {0x00, 20, -1}, {0x00, 21, 0}, {0x00, 28, 7}, {0x00, 29, -1},
        {0x20, 21, 0},  {0x20, 36, 15}, {0x20, 37, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "control " << int(c.control) << " scanline " << c.scanline);
        g_cpuMemory[0x2000] = c.control;
        g_cpuMemory[0x2002] = 0;
        SetSprite(0, 20, 0x02, 0, 40);
        const uint16_t* row = Render(c.scanline);
        EXPECT_EQ(IsSpritePixel(row[40]), c.row >= 0);
        EXPECT_EQ(Status() & 0x40, c.row >= 0 ? 0x40 : 0);
        if (c.row >= 0) {
            EXPECT_EQ(Decode(row, 40, false).row, c.row % 8);
        }
    }
}

TEST_F(SpriteTest, SpritesAtY239AndBelowNeverShow)
{
    for (int y = 239; y < 256; ++y) {
        SetSprite(0, uint8_t(y), 0x02, 0, 40);
        for (int scanline = 0; scanline < 240; ++scanline) {
            g_cpuMemory[0x2002] = 0;
            const uint16_t* row = Render(scanline);
            ASSERT_EQ(row[40], BACKGROUND) << "y " << y << " scanline " << scanline;
            ASSERT_EQ(Status(), 0) << "y " << y << " scanline " << scanline;
        }
    }
}

struct PatternCase {
    const char* name;
    uint8_t control;
    uint8_t tile;
    uint8_t attributes;
    int row;  // within the sprite
    int tileLow;
    int patternRow;
    int table;
};

TEST_F(SpriteTest, PatternRowsFlipsAndTallSprites)
{
    const PatternCase cases[] = {
        {"8x8", 0x00, 0x03, 0x00, 3, 3, 3, 0},
        {"8x8 from $1000", 0x08, 0x03, 0x00, 3, 3, 3, 1},
        {"sub-palette", 0x00, 0x03, 0x02, 0, 3, 0, 0},
        {"8x8 vertical flip top", 0x00, 0x06, 0x80, 0, 6, 7, 0},
        {"8x8 vertical flip", 0x00, 0x06, 0x80, 6, 6, 1, 0},
        {"8x8 horizontal flip", 0x00, 0x05, 0x40, 2, 5, 2, 0},
        {"8x8 both flips", 0x08, 0x05, 0xC0, 1, 5, 6, 1},
        {"8x16 upper top", 0x20, 0x25, 0x00, 0, 4, 0, 1},
        {"8x16 upper bottom", 0x20, 0x25, 0x00, 7, 4, 7, 1},
        {"8x16 lower top", 0x20, 0x25, 0x00, 8, 5, 0, 1},
        {"8x16 lower bottom", 0x20, 0x25, 0x00, 15, 5, 7, 1},
        {"8x16 flipped top", 0x20, 0x25, 0x80, 0, 5, 7, 1},
        {"8x16 flipped row 7", 0x20, 0x25, 0x80, 7, 5, 0, 1},
        {"8x16 flipped row 8", 0x20, 0x25, 0x80, 8, 4, 7, 1},
        {"8x16 flipped bottom", 0x20, 0x25, 0x80, 15, 4, 0, 1},
        {"8x16 even tile ignores bit 3", 0x28, 0x24, 0x00, 9, 5, 1, 0},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_cpuMemory[0x2000] = c.control;
        SetSprite(7, 50, c.tile, c.attributes, 100);
        const Seen seen = Decode(Render(51 + c.row), 100, (c.attributes & 0x40) != 0);
        EXPECT_EQ(seen.tileLow, c.tileLow);
        EXPECT_EQ(seen.row, c.patternRow);
        EXPECT_EQ(seen.table, c.table);
        EXPECT_EQ(seen.palette, c.attributes & 3);
    }
}

TEST_F(SpriteTest, BehindBackgroundShowsOnlyOverTheBackdrop)
{
    SetSprite(3, 50, 0x01, 0x20, 96);
    g_scanline = 51;
    uint16_t* row = display->surfaceBits + 51 * display->pitchPixels;
    display->linePointer = row;
    std::fill_n(row, 100, BACKDROP);
    std::fill_n(row + 100, 172, BACKGROUND);
    display->RenderSpriteLine();
    EXPECT_TRUE(IsSpritePixel(row[96]));  // marker
    EXPECT_EQ(row[97], BACKDROP);         // transparent
    EXPECT_TRUE(IsSpritePixel(row[98]));
    EXPECT_TRUE(IsSpritePixel(row[99]));
    for (int x = 100; x < 104; ++x) EXPECT_EQ(row[x], BACKGROUND) << x;
}

TEST_F(SpriteTest, LowerIndexWinsAndBehindLosesToAnyDrawnSprite)
{
    // In front: 4 is drawn after 9 and covers it.
    SetSprite(9, 50, 0x01, 0x03, 20);
    SetSprite(4, 50, 0x01, 0x01, 20);
    // Behind: 2 is hidden by 5 although 2 is drawn later.
    SetSprite(5, 50, 0x01, 0x01, 60);
    SetSprite(2, 50, 0x01, 0x22, 60);
    const uint16_t* row = Render(51, BACKDROP);
    EXPECT_EQ(Decode(row, 20, false, BACKDROP).palette, 1);
    EXPECT_EQ(Decode(row, 60, false, BACKDROP).palette, 1);
}

struct CrowdCase {
    const char* name;
    int first;
    int count;
    int lowestDrawn;
    bool overflow;
    bool hit;
};

TEST_F(SpriteTest, AtMostEightSpritesAndTheOverflowFlag)
{
    const CrowdCase cases[] = {
        {"nine from 10", 10, 9, 11, true, false},
        {"eight from 0", 0, 8, 0, false, true},
        {"nine from 0 drop sprite 0", 0, 9, 1, true, false},
        {"eight at the top, more to look at", 56, 8, 56, true, false},
        {"seven", 20, 7, 20, false, false},
    };
    for (const CrowdCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 64; ++i) SetSprite(i, 0xF0, 0, 0, 0);
        for (int i = 0; i < c.count; ++i) SetSprite(c.first + i, 50, 0x01, 0, uint8_t(10 + 20 * i));
        g_cpuMemory[0x2002] = 0;
        const uint16_t* row = Render(51);
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(IsSpritePixel(row[10 + 20 * i]), c.first + i >= c.lowestDrawn) << "sprite " << c.first + i;
        EXPECT_EQ((Status() & 0x20) != 0, c.overflow);
        EXPECT_EQ((Status() & 0x40) != 0, c.hit);
    }
}

TEST_F(SpriteTest, SpriteZeroHitNeedsNoPixels)
{
    struct Case {
        const char* name;
        int scanline;
        int window;
        uint8_t tile;
        uint8_t mask;
        bool hit;
    } cases[] = {
        {"outside the drawing window", 5, 0, 0x01, 0x1E, true},
        {"fully transparent", 51, 1, BLANK_TILE, 0x1E, true},
        {"not on the scanline", 60, 1, 0x01, 0x1E, false},
        {"sprites off", 51, 1, 0x01, 0x0E, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSprite(0, uint8_t(c.scanline == 5 ? 4 : 50), c.tile, 0, 30);
        g_renderWindow = c.window;
        g_cpuMemory[0x2001] = c.mask;
        g_cpuMemory[0x2002] = 0;
        const uint16_t* row = Render(c.scanline);
        EXPECT_EQ(Status(), c.hit ? 0x40 : 0);
        for (int x = 30; x < 38; ++x) EXPECT_EQ(row[x], BACKGROUND) << x;
    }
}

TEST_F(SpriteTest, SpritesOffSetNeitherFlag)
{
    for (int i = 0; i < 9; ++i) SetSprite(i, 50, 0x01, 0, uint8_t(20 * i));
    g_cpuMemory[0x2001] = 0x0E;
    g_cpuMemory[0x2002] = 0;
    Render(51);
    EXPECT_EQ(Status(), 0);
}

TEST_F(SpriteTest, LeftColumnClipRestoresTheBackground)
{
    SetSprite(1, 50, 0x01, 0, 4);
    g_cpuMemory[0x2001] = 0x18;  // sprites on, left column hidden
    uint16_t* row = Render(51);
    for (int x = 4; x < 8; ++x) EXPECT_EQ(row[x], BACKGROUND) << x;
    EXPECT_TRUE(IsSpritePixel(row[8]));  // pixel 4 of the sprite
    EXPECT_EQ(row[11], BACKGROUND);      // pixel 7: transparent

    g_cpuMemory[0x2001] = 0x1C;
    row = Render(51);
    EXPECT_TRUE(IsSpritePixel(row[4]));
}

TEST_F(SpriteTest, RightmostSpriteEndsInTheMargin)
{
    SetSprite(1, 50, 0x01, 0x40, 255);  // mirrored: the marker lands at 262
    uint16_t* next = display->surfaceBits + 52 * display->pitchPixels;
    next[0] = 0x4444;
    const uint16_t* row = Render(51);
    EXPECT_TRUE(IsSpritePixel(row[262]));
    for (int x = 263; x < 272; ++x) EXPECT_EQ(row[x], BACKGROUND) << x;
    EXPECT_EQ(next[0], 0x4444);
}

TEST_F(SpriteTest, ChangesBetweenLinesShowOnTheNextLine)
{
    // Sprite 5 covers lines 51-58; the change comes after line 51 is drawn.
    struct Case {
        const char* name;
        void (*change)(uint8_t* entry);
        int x;  // of the changed sprite's leftmost pattern pixel, the marker
        bool mirrored;
        uint16_t marker;
        int row;
    } cases[] = {
        {"moved right", [](uint8_t* e) { e[3] = 100; }, 100, false, PIXEL_BASE + SPRITE_COLOURS + 3, 1},
        {"mirrored", [](uint8_t* e) { e[2] = 0x40; }, 40, true, PIXEL_BASE + SPRITE_COLOURS + 3, 1},
        {"other tile", [](uint8_t* e) { e[1] = 0x03; }, 40, false, PIXEL_BASE + SPRITE_COLOURS + 3, 1},
        {"moved down", [](uint8_t* e) { e[0] = 51; }, 40, false, PIXEL_BASE + SPRITE_COLOURS + 3, 0},
        {"palette byte", [](uint8_t*) { g_ppuMemory[0x3F13] = 0x05; }, 40, false, PIXEL_BASE + 0x05, 1},
        {"display colour", [](uint8_t*) { g_nesPalette[SPRITE_COLOURS + 3] = 0x7777; }, 40, false, 0x7777, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ppuMemory[0x3F13] = SPRITE_COLOURS + 3;
        g_nesPalette[SPRITE_COLOURS + 3] = PIXEL_BASE + SPRITE_COLOURS + 3;
        SetSprite(5, 50, 0x01, 0, 40);
        ASSERT_EQ(Render(51)[40], PIXEL_BASE + SPRITE_COLOURS + 3);
        c.change(g_spriteRam + 4 * 5);
        const uint16_t* row = Render(52);
        EXPECT_EQ(row[c.x + (c.mirrored ? 7 : 0)], c.marker);
        if (c.x != 40) {
            EXPECT_EQ(row[40], BACKGROUND);
        }
        if (c.marker == PIXEL_BASE + SPRITE_COLOURS + 3) {
            const Seen seen = Decode(row, c.x, c.mirrored);
            EXPECT_EQ(seen.row, c.row);
            EXPECT_EQ(seen.tileLow, g_spriteRam[4 * 5 + 1] & 7);
        }
    }
}

}  // namespace

// The background scanline renderer on hand-built name tables and patterns:
// every tile's pattern spells out its own number and fine row, and every name
// table has its own sub-palette, so one row of pixels says where it came from.
#include "fixture.h"

namespace {

constexpr uint16_t BACKDROP = 0x0BAD;
constexpr uint16_t PIXEL_BASE = 0x1000;  // g_nesPalette[i] = PIXEL_BASE + i
constexpr uint8_t IMAGE_COLOURS = 0x20;  // $3F00 + i holds IMAGE_COLOURS + i

struct Seen {
    int table = -1;  // from the sub-palette
    int tile = -1;
    int fineY = -1;
    int patternTable = -1;
};

class BackgroundTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        for (int i = 0; i < 64; ++i) g_nesPalette[i] = uint16_t(PIXEL_BASE + i);
        for (int i = 0; i < 16; ++i) g_ppuMemory[0x3F00 + i] = uint8_t(IMAGE_COLOURS + i);
        g_backdropPixel = BACKDROP;
        for (int table = 0; table < 2; ++table)
            for (int tile = 0; tile < 256; ++tile)
                for (int row = 0; row < 8; ++row) SetPatternRow(table, tile, row);
        for (int t = 0; t < 4; ++t) {
            const int base = 0x2000 + 0x400 * t;
            for (int i = 0; i < 960; ++i) g_ppuMemory[base + i] = uint8_t(i);  // row * 32 + column
            for (int i = 0; i < 64; ++i) g_ppuMemory[base + 0x3C0 + i] = uint8_t(0x55 * t);
        }
        g_cpuMemory[0x2000] = 0x00;
        g_cpuMemory[0x2001] = 0x0A;  // background on, also in the left column
    }

    // Pixels: the tile number in base 4, the fine row, the pattern table, 0.
    static void SetPatternRow(int table, int tile, int row)
    {
        const int colours[8] = {tile >> 6,    (tile >> 4) & 3, (tile >> 2) & 3, tile & 3,
                                row >> 1,     row & 1,         table ? 2 : 3,   0};
        WritePatternRow(table * 0x1000 + tile * 16 + row, colours);
    }

    uint16_t* Render(int scanline)
    {
        g_scanline = scanline;
        display->linePointer = display->surfaceBits + scanline * display->pitchPixels;
        display->RenderBackgroundLine();
        return display->linePointer;
    }

    // Reads back the tile drawn at x..x+7 of the row; fails the test when the
    // eight pixels are not one tile's.
    static Seen Decode(const uint16_t* row, int x)
    {
        Seen seen;
        int colours[8];
        for (int k = 0; k < 8; ++k) {
            const int value = row[x + k] - PIXEL_BASE - IMAGE_COLOURS;
            if (value < 0 || value >= 16) {
                ADD_FAILURE() << "pixel " << x + k << " is " << row[x + k];
                return seen;
            }
            if (k == 0) seen.table = value >> 2;
            if (seen.table != value >> 2) ADD_FAILURE() << "sub-palette changes inside the tile at " << x;
            colours[k] = value & 3;
        }
        EXPECT_EQ(colours[7], 0);
        seen.tile = (colours[0] << 6) | (colours[1] << 4) | (colours[2] << 2) | colours[3];
        seen.fineY = (colours[4] << 1) | colours[5];
        seen.patternTable = colours[6] == 3 ? 0 : 1;
        return seen;
    }
};

struct Probe {
    int x;
    int table;
    int column;
    int row;
    int fineY;
};

struct ScrollCase {
    const char* name;
    int scrollX;
    int scrollY;
    int scanline;
    uint8_t control;
    Probe probes[3];
};

TEST_F(BackgroundTest, ScrollPicksTilesRowsAndNameTables)
{
    const ScrollCase cases[] = {
        {"origin, 33rd tile in the margin", 0, 0, 8, 0x00, {{0, 0, 0, 1, 0}, {248, 0, 31, 1, 0}, {256, 1, 0, 1, 0}}},
        {"fine y", 0, 5, 10, 0x00, {{0, 0, 0, 1, 7}, {8, 0, 1, 1, 7}, {16, 0, 2, 1, 7}}},
        {"fine x 3", 3, 0, 8, 0x00, {{-3, 0, 0, 1, 0}, {5, 0, 1, 1, 0}, {253, 1, 0, 1, 0}}},
        {"fine x 7 starts in the row before", 7, 0, 8, 0x00, {{-7, 0, 0, 1, 0}, {1, 0, 1, 1, 0}, {249, 1, 0, 1, 0}}},
        {"coarse x 31", 248, 0, 8, 0x00, {{0, 0, 31, 1, 0}, {8, 1, 0, 1, 0}, {256, 1, 31, 1, 0}}},
        {"right of table 1 is table 0", 248, 0, 8, 0x01, {{0, 1, 31, 1, 0}, {8, 0, 0, 1, 0}, {16, 0, 1, 1, 0}}},
        {"right of table 3 is table 2", 248, 0, 8, 0x03, {{0, 3, 31, 1, 0}, {8, 2, 0, 1, 0}, {16, 2, 1, 1, 0}}},
        {"y 240 continues below", 0, 232, 8, 0x00, {{0, 2, 0, 0, 0}, {8, 2, 1, 0, 0}, {16, 2, 2, 0, 0}}},
        {"lowest row of the lower table", 0, 239, 231, 0x00, {{0, 2, 0, 28, 6}, {8, 2, 1, 28, 6}, {16, 2, 2, 28, 6}}},
        {"below table 2 is table 0", 0, 232, 9, 0x02, {{0, 0, 0, 0, 1}, {8, 0, 1, 0, 1}, {16, 0, 2, 0, 1}}},
        {"both wraps", 253, 236, 20, 0x01, {{-5, 3, 31, 2, 0}, {3, 2, 0, 2, 0}, {11, 2, 1, 2, 0}}},
    };
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_scrollX = c.scrollX;
        g_scrollY = c.scrollY;
        g_cpuMemory[0x2000] = c.control;
        const uint16_t* row = Render(c.scanline);
        for (const Probe& p : c.probes) {
            SCOPED_TRACE(testing::Message() << "x " << p.x);
            const Seen seen = Decode(row, p.x);
            EXPECT_EQ(seen.table, p.table);
            EXPECT_EQ(seen.tile, (p.row * 32 + p.column) & 0xFF);
            EXPECT_EQ(seen.fineY, p.fineY);
            EXPECT_EQ(seen.patternTable, 0);
        }
    }
}

TEST_F(BackgroundTest, Bit4SelectsThePatternTable)
{
    g_cpuMemory[0x2000] = 0x10;
    EXPECT_EQ(Decode(Render(8), 0).patternTable, 1);
}

TEST_F(BackgroundTest, AttributeQuadrants)
{
    // Table 0, first attribute group: top-left 0, top-right 1, bottom-left 2,
    // bottom-right 3; the next group to the right the other way round.
    g_ppuMemory[0x23C0] = 0xE4;
    g_ppuMemory[0x23C1] = 0x1B;
    g_ppuMemory[0x23C8] = 0xAA;  // rows 4..7, columns 0..3
    struct Case {
        int y;
        int column;
        int palette;
    } cases[] = {
        {0, 0, 0},  {7, 1, 0},  {0, 2, 1},  {7, 3, 1},  {16, 0, 2}, {31, 1, 2}, {16, 2, 3},
        {31, 3, 3}, {0, 4, 3},  {0, 6, 2},  {16, 4, 1}, {16, 7, 0}, {32, 0, 2}, {63, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " column " << c.column);
        g_scrollY = c.y - 8;  // a negative scroll is what a write of 240 or more stores
        EXPECT_EQ(Decode(Render(8), c.column * 8).table, c.palette);
    }
}

TEST_F(BackgroundTest, NegativeYReadsJustBeforeTheTable)
{
    // Name table 1 at $2400: row -1 takes its tiles from $23E0.. and its
    // attributes from the 8 bytes before $27C0, lower half of each byte.
    g_cpuMemory[0x2000] = 0x01;
    for (int column = 0; column < 32; ++column) g_ppuMemory[0x23E0 + column] = uint8_t(0x40 + column);
    g_ppuMemory[0x27B8] = 0x90;  // columns 0-1: 1, columns 2-3: 2
    g_ppuMemory[0x27B9] = 0x30;  // columns 4-5: 3, columns 6-7: 0
    g_scrollY = -11;             // y = -3: fine row 5
    const uint16_t* row = Render(8);
    const int palettes[8] = {1, 1, 2, 2, 3, 3, 0, 0};
    for (int column = 0; column < 8; ++column) {
        SCOPED_TRACE(column);
        const Seen seen = Decode(row, column * 8);
        EXPECT_EQ(seen.tile, 0x40 + column);
        EXPECT_EQ(seen.fineY, 5);
        EXPECT_EQ(seen.table, palettes[column]);
    }
}

TEST_F(BackgroundTest, ColourZeroTakesTheSubPalettesOwnFirstByte)
{
    g_cpuMemory[0x2000] = 0x02;  // table 2: sub-palette 2
    const uint16_t* row = Render(8);
    EXPECT_EQ(row[7], g_nesPalette[g_ppuMemory[0x3F08]]);
    EXPECT_NE(row[7], BACKDROP);
}

TEST_F(BackgroundTest, PaletteBytesUseTheirLowSixBits)
{
    g_ppuMemory[0x2000 + 32 + 5] = 0x01;  // tile 1 at column 5: pixel 3 is colour 1
    g_ppuMemory[0x3F01] = 0x41;
    EXPECT_EQ(Render(8)[5 * 8 + 3], g_nesPalette[0x01]);
}

TEST_F(BackgroundTest, PaletteWriteShowsOnTheNextLine)
{
    // Tile 32 (row 1, column 0): pixel 1 is colour 2.
    EXPECT_EQ(Render(8)[1], g_nesPalette[IMAGE_COLOURS + 2]);
    g_ppuMemory[0x3F02] = 0x05;
    EXPECT_EQ(Render(9)[1], g_nesPalette[0x05]);
    g_ppuMemory[0x3F02] = IMAGE_COLOURS + 2;
    EXPECT_EQ(Render(10)[1], g_nesPalette[IMAGE_COLOURS + 2]);
}

TEST_F(BackgroundTest, HiddenBackgroundIsBackdropAcrossTheWholeRow)
{
    for (uint8_t mask : {0x00, 0x02, 0x16}) {
        SCOPED_TRACE(int(mask));
        g_cpuMemory[0x2001] = mask;
        g_scrollX = 5;
        uint16_t* previous = display->surfaceBits + 9 * display->pitchPixels;
        previous[271] = 0x7777;
        const uint16_t* row = Render(10);
        for (int x = 0; x < 272; ++x) ASSERT_EQ(row[x], BACKDROP) << x;
        EXPECT_EQ(previous[271], 0x7777);  // no early start without tiles
    }
}

TEST_F(BackgroundTest, LeftColumnClippedAfterTheTilesWhateverTheScroll)
{
    g_cpuMemory[0x2001] = 0x08;
    for (int scrollX : {0, 3, 7}) {
        SCOPED_TRACE(scrollX);
        g_scrollX = scrollX;
        const uint16_t* row = Render(8);
        for (int x = 0; x < 8; ++x) EXPECT_EQ(row[x], BACKDROP) << x;
        const int firstWhole = 16 - scrollX;  // start of the third tile drawn
        EXPECT_EQ(Decode(row, firstWhole).tile, 32 + 2);
        EXPECT_NE(row[8], BACKDROP);
    }
}

}  // namespace

TEST_F(BackgroundTest, EachSubPaletteAndTheDisplayPaletteChangeOnTheNextLine)
{
    // Table t shows sub-palette t; tile 32 (row 1, column 0): pixel 1 is colour 2.
    uint16_t shown[4];
    for (int t = 0; t < 4; ++t) {
        g_cpuMemory[0x2000] = uint8_t(t);
        shown[t] = Render(8)[1];
    }
    struct Case {
        const char* name;
        int palette;
        void (*change)(int palette);
        uint16_t expected;
    } cases[] = {
        {"palette byte of sub-palette 0", 0, [](int p) { g_ppuMemory[0x3F00 + 4 * p + 2] = 0x05; }, PIXEL_BASE + 0x05},
        {"palette byte of sub-palette 3", 3, [](int p) { g_ppuMemory[0x3F00 + 4 * p + 2] = 0x06; }, PIXEL_BASE + 0x06},
        {"display colour of sub-palette 2", 2,
         [](int p) { g_nesPalette[IMAGE_COLOURS + 4 * p + 2] = 0x7777; }, 0x7777},
    };
    int scanline = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(c.palette);
        for (int t = 0; t < 4; ++t) {
            g_cpuMemory[0x2000] = uint8_t(t);
            EXPECT_EQ(Render(scanline)[1], t == c.palette ? c.expected : shown[t]) << "table " << t;
        }
        shown[c.palette] = c.expected;
        ++scanline;
    }
}

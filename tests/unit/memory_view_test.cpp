// Memory viewer: region tables, dump lines with the white byte, scrolling and
// the frame's buttons.
#include <cstring>
#include <string>

#include "debugger/logic/memory_view.h"
#include "fixture.h"

namespace {

class MemoryViewTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        MakeCartridge(2, 1, 0);  // 40960 bytes
        ResetMemoryRegions();
        g_memoryRegion = 0;
    }

    // Shows region `row` as the current region of its group.
    void Show(int32_t row, int32_t topLine = 0)
    {
        g_memoryRegion = MemoryGroupOfRegion(row);
        g_memoryGroups[g_memoryRegion].currentRegion = row;
        g_memoryRegions[row].topLine = topLine;
    }

    static std::string Spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }

    // The white byte must cover exactly its own digits and character.
    static void ExpectMarkOnItsDigits(const DumpLine& line)
    {
        ASSERT_GE(line.markHexColumn, 0);
        EXPECT_EQ(line.text.substr(static_cast<size_t>(line.markHexColumn), 2), line.markHex);
        EXPECT_EQ(line.text[static_cast<size_t>(line.markCharColumn)], line.markChar);
    }
};

TEST_F(MemoryViewTest, DumpLinesOfShortAndLongRegions)
{
    const uint8_t registers[8] = {0x41, 0x1F, 0x20, 0x7E, 0x00, 0xFF, 0x80, 0x30};
    std::memcpy(g_cpuMemory + 0x2000, registers, 8);
    for (int k = 0; k < 8; ++k) g_cpuMemory[0xFFF8 + k] = static_cast<uint8_t>(0x61 + k);
    for (int k = 0; k < 8; ++k) g_ppuMemory[0x23F8 + k] = static_cast<uint8_t>(0x30 + k);
    g_spriteRam[0xFF] = 0x5A;

    const struct {
        int32_t row, topLine, line;
        std::string text;
    } cases[] = {
        // Registers: one line, then blanks. $41 'A', $1F '.', $20 ' ', high bytes as themselves.
        {5, 0, 0, "$2000: 41  1F  20  7E  00  FF  80  30  A. ~.\xFF\x80" "0"},
        {5, 0, 1, Spaces(47)},
        {5, 0, 8, Spaces(47)},
        // Attribute table #0: eight lines, the ninth blank.
        {15, 0, 7, "$23F8: 30  31  32  33  34  35  36  37  01234567"},
        {15, 0, 8, Spaces(47)},
        // All CPU memory at its last top line ends with $FFF8.
        {11, 8183, 0, "$FFB8: 00  00  00  00  00  00  00  00  ........"},
        {11, 8183, 8, "$FFF8: 61  62  63  64  65  66  67  68  abcdefgh"},
        // Sprite RAM at its last top line: 23 + 8 = line 31, offset $F8.
        {25, 23, 8, "$00F8: 00  00  00  00  00  00  00  5A  .......Z"},
        // The cartridge image: offsets in the image, CHR bank after two PRG banks.
        {0, 0x8000 / 8, 0, "$8000: 80  80  80  80  80  80  80  80  \x80\x80\x80\x80\x80\x80\x80\x80"},
        {0, 40960 / 8 - 9, 8, "$9FF8: 80  80  80  80  80  80  80  80  \x80\x80\x80\x80\x80\x80\x80\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " top " << c.topLine << " line " << c.line);
        Show(c.row, c.topLine);
        const DumpLine line = FormatDumpLine(c.row, c.line);
        EXPECT_EQ(line.text, c.text);
        EXPECT_EQ(line.text.size(), 47u);
    }
}

TEST_F(MemoryViewTest, BaseByteIsWhiteOnlyWhileItsLineIsShown)
{
    g_cpuMemory[0x2000] = 0x41;
    Show(5);
    DumpLine line = FormatDumpLine(5, 0);
    EXPECT_EQ(line.markHex, "41");
    EXPECT_EQ(line.markChar, 'A');
    // The pane draws the digits at (52, y) and the character at (276, y).
    EXPECT_EQ(DumpColumnX(line.markHexColumn), 52);
    EXPECT_EQ(DumpColumnX(line.markCharColumn), 276);
    ExpectMarkOnItsDigits(line);
    for (int i = 1; i < DUMP_LINES; ++i) EXPECT_EQ(FormatDumpLine(5, i).markHexColumn, -1) << i;

    // A byte further into the line moves 28 pixels a byte in hex, 7 in text.
    g_ppuMemory[0x3F15] = 0x1F;
    Show(23);
    g_memoryRegions[23].markAddress = 0x3F15;
    line = FormatDumpLine(23, 0);
    EXPECT_EQ(DumpColumnX(line.markHexColumn), 52 + 28 * 5);
    EXPECT_EQ(DumpColumnX(line.markCharColumn), 276 + 7 * 5);
    EXPECT_EQ(line.markChar, '.');
    ExpectMarkOnItsDigits(line);

    // Scrolled one line down, the base line is out of view: nothing white.
    Show(11, 1);
    for (int i = 0; i < DUMP_LINES; ++i) EXPECT_EQ(FormatDumpLine(11, i).markHexColumn, -1) << i;
}

TEST_F(MemoryViewTest, EmptyImageDrawsBlankLinesWithoutMark)
{
    // The mark's offset equals the base even when the region is empty; it
    // must not be read from an image without bytes.
    MakeCartridge(0, 0, 0);
    ResetMemoryRegions();
    Show(0);
    for (int i = 0; i < DUMP_LINES; ++i) {
        const DumpLine line = FormatDumpLine(0, i);
        EXPECT_EQ(line.text, Spaces(47)) << i;
        EXPECT_EQ(line.markHexColumn, -1) << i;
    }
    EXPECT_EQ(ComputeMemoryControls().scroll.maximum, 0);
}

TEST_F(MemoryViewTest, CartridgeImagesBeyond64KbKeepTheColumns)
{
    const struct {
        int prg, chr;
        int32_t topLine;   // 8-byte lines from the image start
        std::string text;  // line 0
    } cases[] = {
        // 8 x 16 KB + 8 x 8 KB = 192 KB: five digits, the space after the colon goes.
        {8, 8, 0, "$00000:41  00  00  00  00  00  00  00  A......."},
        {8, 8, 0x10000 / 8, "$10000:04  04  04  04  04  04  04  04  ........"},  // PRG bank 4
        {8, 8, 0x1FFF8 / 8, "$1FFF8:07  07  07  07  07  07  07  07  ........"},
        {8, 8, 0x2FFF8 / 8, "$2FFF8:87  87  87  87  87  87  87  87  \x87\x87\x87\x87\x87\x87\x87\x87"},
        // 64 x 16 KB + 8 x 8 KB, beyond 1 MB: six digits, the dollar goes too.
        {64, 8, 0, "000000:41  00  00  00  00  00  00  00  A......."},
        {64, 8, 0x100000 / 8, "100000:80  80  80  80  80  80  80  80  \x80\x80\x80\x80\x80\x80\x80\x80"},
        // A 64 KB image still fits four digits.
        {4, 0, 0xFFF8 / 8, "$FFF8: 03  03  03  03  03  03  03  03  ........"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prg << "/" << c.chr << " top " << c.topLine);
        MakeCartridge(c.prg, c.chr, 1);
        g_romImage[0] = 0x41;
        ResetMemoryRegions();
        Show(0, c.topLine);
        EXPECT_EQ(FormatDumpLine(0, 0).text, c.text);
        for (int i = 0; i < DUMP_LINES; ++i) EXPECT_EQ(FormatDumpLine(0, i).text.size(), 47u) << i;

        Show(0, 0);
        const DumpLine first = FormatDumpLine(0, 0);
        EXPECT_EQ(DumpColumnX(first.markHexColumn), 52);
        EXPECT_EQ(DumpColumnX(first.markCharColumn), 276);
        ExpectMarkOnItsDigits(first);
    }
}

TEST_F(MemoryViewTest, ScrollingClampsToTheRegion)
{
    const struct {
        int32_t row, topLine;
        ScrollCode code;
        int32_t position, expected;
    } cases[] = {
        {5, 0, ScrollCode::LineDown, 0, 0},          // Registers: nothing to scroll
        {5, 0, ScrollCode::ThumbPosition, 3, 0},
        {15, 0, ScrollCode::PageDown, 0, 0},         // attribute table: 8 lines
        {11, 8180, ScrollCode::PageDown, 0, 8183},   // All CPU Memory ends at 8183
        {11, 8183, ScrollCode::LineDown, 0, 8183},
        {11, 0, ScrollCode::LineUp, 0, 0},
        {11, 5, ScrollCode::PageUp, 0, 0},
        {11, 20, ScrollCode::PageUp, 0, 11},
        {11, 20, ScrollCode::LineDown, 0, 21},
        {11, 0, ScrollCode::ThumbPosition, 9000, 8183},
        {11, 0, ScrollCode::ThumbPosition, 100, 100},
        {11, 10, ScrollCode::ThumbTrack, 50, 10},    // only the release moves
        {11, 10, ScrollCode::EndScroll, 50, 10},
        {25, 20, ScrollCode::PageDown, 0, 23},       // Sprite RAM ends at 23
        {14, 110, ScrollCode::PageDown, 0, 111},     // a name table: 120 lines
        {0, 5105, ScrollCode::PageDown, 0, 5111},    // the 40 KB cartridge
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " top " << c.topLine);
        Show(c.row, c.topLine);
        EXPECT_TRUE(ScrollMemoryRegion(c.code, c.position));
        EXPECT_EQ(g_memoryRegions[c.row].topLine, c.expected);
    }

    g_romLoaded = 0;
    Show(11, 20);
    EXPECT_FALSE(ScrollMemoryRegion(ScrollCode::LineDown, 0));
    EXPECT_EQ(g_memoryRegions[11].topLine, 20);
}

TEST_F(MemoryViewTest, ControlsFollowTheRegionAndItsGroup)
{
    const struct {
        int32_t row, topLine;
        bool back, next;
        int32_t scrollMaximum;
    } cases[] = {
        {0, 7, false, false, 5111},   // ROM: one region
        {25, 3, false, false, 23},    // SPRITE: one region
        {1, 0, false, true, 247},     // first CPU region
        {11, 8183, true, false, 8183},
        {15, 0, true, true, 0},       // 8 lines: empty range
        {5, 0, true, true, 0},
        {24, 2, true, false, 2039},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Show(c.row, c.topLine);
        const MemoryControls controls = ComputeMemoryControls();
        EXPECT_TRUE(controls.refreshEnabled);
        EXPECT_EQ(controls.backEnabled, c.back);
        EXPECT_EQ(controls.nextEnabled, c.next);
        EXPECT_EQ(controls.scroll.minimum, 0);
        EXPECT_EQ(controls.scroll.maximum, c.scrollMaximum);
        EXPECT_EQ(controls.scroll.position, c.topLine);
    }

    g_romLoaded = 0;
    Show(11, 40);
    const MemoryControls none = ComputeMemoryControls();
    EXPECT_FALSE(none.refreshEnabled);
    EXPECT_FALSE(none.backEnabled);
    EXPECT_FALSE(none.nextEnabled);
    EXPECT_EQ(none.scroll.maximum, 0);
    EXPECT_STREQ(MemoryRegionTitle(), "UNAVAILABLE       ");
}

TEST_F(MemoryViewTest, GroupsRememberTheirRegionAndStayInside)
{
    g_memoryRegion = MEMORY_GROUP_CPU;
    StepMemoryRegion(-1);  // already first
    EXPECT_EQ(CurrentMemoryRegionRow(), 1);
    StepMemoryRegion(+1);
    StepMemoryRegion(+1);
    EXPECT_EQ(CurrentMemoryRegionRow(), 3);
    EXPECT_STREQ(MemoryRegionTitle(), "RAM (Mirrored)    ");

    g_memoryRegion = MEMORY_GROUP_PPU;
    for (int i = 0; i < 20; ++i) StepMemoryRegion(+1);
    EXPECT_EQ(CurrentMemoryRegionRow(), 24);
    StepMemoryRegion(0);  // REFRESH
    EXPECT_EQ(CurrentMemoryRegionRow(), 24);

    g_memoryRegion = MEMORY_GROUP_SPRITE;
    StepMemoryRegion(+1);
    EXPECT_EQ(CurrentMemoryRegionRow(), 25);

    g_memoryRegion = MEMORY_GROUP_CPU;
    EXPECT_EQ(CurrentMemoryRegionRow(), 3);
    for (const MemoryRegion& region : g_memoryRegions) EXPECT_EQ(std::strlen(region.name), 18u) << region.name;
}

TEST_F(MemoryViewTest, LoadResetsEveryRegionAndGroup)
{
    for (MemoryRegion& region : g_memoryRegions) region.topLine = 5;
    g_memoryRegions[25].topLine = 23;
    g_memoryRegions[9].markAddress = 0x8123;
    g_memoryGroups[1].currentRegion = 7;
    g_memoryGroups[2].currentRegion = 20;

    MakeCartridge(1, 0, 0);
    ResetMemoryRegions();

    EXPECT_EQ(g_memoryRegions[0].length, 16384);
    for (const MemoryRegion& region : g_memoryRegions) {
        SCOPED_TRACE(region.name);
        EXPECT_EQ(region.topLine, 0);
        EXPECT_EQ(region.markAddress, region.base);
    }
    for (const MemoryGroup& group : g_memoryGroups) EXPECT_EQ(group.currentRegion, group.firstRegion);
    EXPECT_EQ(g_memoryRegions[11].length, 0x10000);  // only the cartridge row changes
}

TEST_F(MemoryViewTest, EachGroupReadsItsOwnImage)
{
    g_romImage[0x10] = 0x11;
    g_cpuMemory[0x10] = 0x22;
    g_ppuMemory[0x10] = 0x33;
    g_spriteRam[0x10] = 0x44;
    const struct { int32_t row; const char* digits; } cases[] = {
        {0, "11"}, {1, "22"}, {12, "33"}, {25, "44"},
    };
    for (const auto& c : cases) {
        Show(c.row, 2);
        EXPECT_EQ(FormatDumpLine(c.row, 0).text.substr(7, 2), c.digits) << c.row;
    }
}

}  // namespace

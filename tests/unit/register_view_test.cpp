// I/O register viewer: decoded detail lines, the list pane's colour split,
// scrolling and the refresh of buttons for both pages.
#include <string>
#include <vector>

#include "debugger/logic/register_view.h"
#include "fixture.h"

namespace {

class RegisterViewTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        MakeCartridge(1, 1, 0);
        g_registerPage = 0;
        for (IoRegisterItem& item : g_ioRegisterItems) item.topLine = 0;
        for (IoRegisterGroup& group : g_ioRegisterGroups) group.currentItem = group.firstItem;
    }

    // Shows row `item` on the page whose group holds it.
    void Show(int32_t item)
    {
        for (int32_t page = 1; page < IO_REGISTER_GROUP_COUNT; ++page) {
            IoRegisterGroup& group = g_ioRegisterGroups[page];
            if (item >= group.firstItem && item <= group.firstItem + group.span) {
                g_registerPage = page;
                group.currentItem = item;
            }
        }
    }

    static std::vector<std::string> Lines()
    {
        return std::vector<std::string>(g_detailLines, g_detailLines + DetailLineCount());
    }
};

const std::string BLANK(48, ' ');

struct DetailCase {
    int32_t item;
    std::vector<std::pair<uint16_t, uint8_t>> bytes;
    std::vector<std::string> decoded;  // lines 4 on
};

TEST_F(RegisterViewTest, DetailLinesDecodeEachKindOfRegister)
{
    const DetailCase cases[] = {
        {1, {{0x2000, 0x93}},
         {"Execute NMI on VBlank.................. Enabled",
          "Execute NMI on Sprite Hit............. Disabled",
          "Sprite Size................................ 8x8",
          "Screen Pattern Table Address............. $1000",
          "Sprite Pattern Table Address............. $0000",
          "PPU Address Read/Write Increment............. 1",
          "Name Table Select........................ $2C00"}},
        {1, {{0x2000, 0x6C}},
         {"Execute NMI on VBlank................. Disabled",
          "Execute NMI on Sprite Hit.............. Enabled",
          "Sprite Size............................... 8x16",
          "Screen Pattern Table Address............. $0000",
          "Sprite Pattern Table Address............. $1000",
          "PPU Address Read/Write Increment............ 32",
          "Name Table Select........................ $2000"}},
        {2, {{0x2001, 0x1E}},
         {"Full Background Color..................... None",
          "Sprite Display............................ Show",
          "Screen Display.............................. On",
          "Sprite Clip................................ Off",
          "Image Clip................................. Off",
          "Color Display............................ Color"}},
        {2, {{0x2001, 0xC1}},
         {"Full Background Color..................... Blue",
          "Sprite Display............................ Hide",
          "Screen Display............................. Off",
          "Sprite Clip................................. On",
          "Image Clip.................................. On",
          "Color Display....................... Monochrome"}},
        // All three colour bits: no name, dots like the other mixtures.
        {2, {{0x2001, 0xE0}},
         {"Full Background Color..........................",
          "Sprite Display............................ Hide",
          "Screen Display............................. Off",
          "Sprite Clip................................. On",
          "Image Clip.................................. On",
          "Color Display............................ Color"}},
        {3, {{0x2002, 0xA0}},
         {"V-Blank Occurance.......................... Yes",
          "Hit Occurance............................... No",
          "Sprite Count............................... > 8",
          "PPU Write Status.............. Writes Respected"}},
        {3, {{0x2002, 0x50}},
         {"V-Blank Occurance........................... No",
          "Hit Occurance.............................. Yes",
          "Sprite Count............................... < 8",
          "PPU Write Status................ Writes Ignored"}},
        {4, {{0x2003, 0x3C}}, {"Address.................................. $003C"}},
        {5, {{0x2004, 0x77}}, {}},
        {8, {{0x2007, 0x77}}, {}},
        {9, {{0x4014, 0x02}}, {"DMA Transfer Start Address............... $0200"}},
        {10, {{0x4000, 0xBF}},
         {"Duty Cycle (+ vs -)...................... 50.0%",
          "Hold Note................................... On",
          "Envelope Select.......................... Fixed",
          "Playback Rate............................... 15"}},
        {22, {{0x400C, 0x03}},
         {"Duty Cycle (+ vs -)...................... 87.5%",
          "Hold Note.................................. Off",
          "Envelope Select......................... Varied",
          "Playback Rate............................... 03"}},
        {11, {{0x4001, 0x7F}}, {"Frequency Select......................... Fixed"}},
        {19, {{0x4009, 0xFF}},
         {"Frequency Select...................... Variable",
          "Frequency Change Speed....................... 7",
          "Frequency Low/High Select............ High->Low",
          "Frequency Range.............................. 7"}},
        {15, {{0x4005, 0xA2}},
         {"Frequency Select...................... Variable",
          "Frequency Change Speed....................... 2",
          "Frequency Low/High Select............ Low->High",
          "Frequency Range.............................. 2"}},
        {12, {{0x4002, 0xAB}, {0x4003, 0xF9}}, {"Frequency Value........................... 0427"}},
        {13, {{0x4002, 0xAB}, {0x4003, 0xF9}},
         {"Frequency Value........................... 0427",
          "Active Time Length........................ 0031"}},
        {27, {{0x4011, 200}}, {"Volume...................................... 200"}},
        {27, {{0x4011, 7}}, {"Volume...................................... 07"}},
        {28, {{0x4012, 0xFF}}, {"Address.................................. $00FF"}},
        {29, {{0x4013, 150}}, {"Data Size (Length).......................... 150"}},
        {30, {{0x4015, 0x1F}},
         {"Channel 1.............................. Enabled",
          "Channel 2.............................. Enabled",
          "Channel 3.............................. Enabled",
          "Channel 4.............................. Enabled",
          "Channel 5.............................. Enabled"}},
        {30, {{0x4015, 0x08}},
         {"Channel 1............................. Disabled",
          "Channel 2............................. Disabled",
          "Channel 3............................. Disabled",
          "Channel 4.............................. Enabled",
          "Channel 5............................. Disabled"}},
        {31, {{0x4016, 0x09}},
         {"Zapper Sprite Detected...................... No",
          "Zapper Trigger..................... Not Pressed",
          "Expansion Port Data......................... 09",
          "Joypad Data............................ Pressed"}},
        {32, {{0x4017, 0xF6}},
         {"Zapper Sprite Detected..................... Yes",
          "Zapper Trigger......................... Pressed",
          "Expansion Port Data......................... 246",
          "Joypad Data........................ Not Pressed"}},
    };
    for (const DetailCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.item << " value " << int(c.bytes.back().second));
        for (const auto& [address, value] : c.bytes) g_cpuMemory[address] = value;
        BuildDetailLines(c.item);
        std::vector<std::string> expected = {
            g_detailLines[0], g_detailLines[1], g_detailLines[2], BLANK};  // lines 0-2 checked apart
        expected.insert(expected.end(), c.decoded.begin(), c.decoded.end());
        EXPECT_EQ(Lines(), expected);
        char value[8];
        std::snprintf(value, sizeof value, "0x%02X", g_cpuMemory[g_ioRegisterItems[c.item].address]);
        EXPECT_EQ(g_detailLines[1], std::string("Register Value............................ ") + value);
    }
}

TEST_F(RegisterViewTest, CommonLinesNameAddressAndAccessKind)
{
    const struct { int32_t item; const char* address; const char* type; } cases[] = {
        {1, "Register Address......................... $2000", "Register Type......................... Writable"},
        {3, "Register Address......................... $2002", "Register Type......................... Readable"},
        {6, "Register Address......................... $2005", "Register Type........................ Write x 2"},
        {9, "Register Address......................... $4014", "Register Type......................... Writable"},
        {26, "Register Address......................... $4010", "Register Type....................... Read/Write"},
        {32, "Register Address......................... $4017", "Register Type......................... Readable"},
    };
    for (const auto& c : cases) {
        BuildDetailLines(c.item);
        EXPECT_EQ(g_detailLines[0], c.address);
        EXPECT_EQ(g_detailLines[2], c.type);
        EXPECT_EQ(g_detailLines[3], BLANK);
    }
}

TEST_F(RegisterViewTest, ScrollAndVramLatchesAreShownAsWritten)
{
    const struct {
        int32_t x, y;
        const char* value;
        const char* horizontal;
        const char* vertical;
    } cases[] = {
        {0x10, 0xEF, "Value................................... 0x10EF",
         "Horizontal Scroll................... 0x10 (016)", "Vertical Scroll..................... 0xEF (239)"},
        // $F8 written second is kept as -8; the line shows the byte written.
        {0x10, -8, "Value................................... 0x10F8",
         "Horizontal Scroll................... 0x10 (016)", "Vertical Scroll..................... 0xF8 (248)"},
        {0xFF, -16, "Value................................... 0xFFF0",
         "Horizontal Scroll................... 0xFF (255)", "Vertical Scroll..................... 0xF0 (240)"},
        {0, -1, "Value................................... 0x00FF",
         "Horizontal Scroll................... 0x00 (000)", "Vertical Scroll..................... 0xFF (255)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        g_scrollX = c.x;
        g_scrollY = c.y;
        BuildDetailLines(6);
        EXPECT_EQ(DetailLineCount(), 7);
        EXPECT_EQ(g_detailLines[4], c.value);
        EXPECT_EQ(g_detailLines[5], c.horizontal);
        EXPECT_EQ(g_detailLines[6], c.vertical);
    }

    g_vramAddress = 0x23C5;
    BuildDetailLines(7);
    EXPECT_EQ(DetailLineCount(), 5);
    EXPECT_EQ(g_detailLines[4], "Address.................................. $23C5");
}

TEST_F(RegisterViewTest, LineCountsFollowTheRow)
{
    const struct { int32_t item; uint8_t value; int32_t count; } cases[] = {
        {1, 0x00, 11}, {2, 0x00, 10}, {3, 0x00, 8}, {4, 0x00, 5}, {5, 0x00, 4}, {6, 0x00, 7},
        {7, 0x00, 5}, {8, 0x00, 4}, {9, 0x00, 5}, {10, 0x00, 8}, {14, 0x00, 8}, {18, 0x00, 8},
        {26, 0x00, 8}, {11, 0x7F, 5}, {23, 0x80, 8}, {12, 0x00, 5}, {24, 0x00, 5}, {13, 0x00, 6},
        {25, 0x00, 6}, {27, 0x00, 5}, {28, 0x00, 5}, {29, 0x00, 5}, {30, 0x00, 9}, {31, 0x00, 8},
        {32, 0x00, 8},
    };
    for (const auto& c : cases) {
        g_cpuMemory[g_ioRegisterItems[c.item].address] = c.value;
        BuildDetailLines(c.item);
        EXPECT_EQ(DetailLineCount(), c.count) << "row " << c.item;
    }
}

TEST_F(RegisterViewTest, EveryLineIsDrawnFortySevenWide)
{
    // Every byte of every register (the whole CPU image set to it, so the
    // neighbours of the frequency registers vary too), every vertical scroll.
    for (int value = 0; value < 256; ++value) {
        for (int address = 0x2000; address < 0x4020; ++address) g_cpuMemory[address] = static_cast<uint8_t>(value);
        g_scrollX = value;
        g_scrollY = value < 240 ? value : value - 256;
        for (int32_t item = 1; item < IO_REGISTER_ITEM_COUNT; ++item) {
            BuildDetailLines(item);
            const int32_t count = DetailLineCount();
            for (int32_t i = 0; i < count; ++i) {
                const std::string& line = g_detailLines[i];
                SCOPED_TRACE(testing::Message() << "row " << item << " value " << value << ": " << line);
                ASSERT_GE(line.size(), 47u);
                ASSERT_LE(line.size(), 48u);
                const ListLineParts parts = SplitListLine(line, count);
                EXPECT_EQ(parts.red.size() + parts.white.size(), 47u);
                // Red is the label and its leader, or nothing when the value
                // runs on in dots ("......" background colours, the blank line).
                if (!parts.red.empty()) {
                    EXPECT_EQ(parts.red.back(), '.');
                }
            }
        }
    }
}

TEST_F(RegisterViewTest, ListSplitsAfterTheDotLeader)
{
    const struct {
        std::string line;
        int32_t count;
        const char* red;
        const char* white;
        int32_t x;
    } cases[] = {
        {"Register Address......................... $2000", 5, "Register Address.........................", " $2000", 12},
        {"Register Type......................... Readable", 8, "Register Type.........................", " Readable", 3},
        {"Sprite Display............................ Show", 10, "Sprite Display............................", " Show", 3},
        // One digit too many: the space before the value is dropped.
        {"Volume...................................... 200", 5, "Volume......................................", "200", 12},
        {"Expansion Port Data......................... 246", 8, "Expansion Port Data.........................", "246", 3},
        // The blank line has no leader: all white, 47 of its 48 spaces.
        {std::string(48, ' '), 6, "", "                                               ", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ListLineParts parts = SplitListLine(c.line, c.count);
        EXPECT_EQ(parts.red, c.red);
        EXPECT_EQ(parts.white, c.white);
        EXPECT_EQ(parts.x, c.x);
    }
}

TEST_F(RegisterViewTest, VisibleRowsStartAtTheTopLine)
{
    g_cpuMemory[0x2000] = 0x93;
    g_ioRegisterItems[1].topLine = 6;
    BuildDetailLines(1);
    std::vector<ListRow> rows = VisibleListRows(1);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].y, 4);
    EXPECT_EQ(rows[0].parts.red, "Sprite Size................................");
    EXPECT_EQ(rows[4].y, 52);
    EXPECT_EQ(rows[4].parts.white, " $2C00");
    EXPECT_EQ(rows[4].parts.x, 3);

    // $2004 has four lines: four rows, text indented, nothing below.
    BuildDetailLines(5);
    rows = VisibleListRows(5);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].parts.white, std::string(47, ' '));
    EXPECT_EQ(rows[0].parts.x, 12);
}

TEST_F(RegisterViewTest, ScrollingClampsToTheDetailLines)
{
    const struct {
        int32_t item;
        uint8_t value;
        int32_t topLine;
        ScrollCode code;
        int32_t position, expected;
    } cases[] = {
        {1, 0x93, 0, ScrollCode::PageDown, 0, 4},   // 11 lines: 0..6
        {1, 0x93, 4, ScrollCode::PageDown, 0, 6},
        {1, 0x93, 6, ScrollCode::LineDown, 0, 6},
        {1, 0x93, 0, ScrollCode::ThumbPosition, 9, 6},
        {1, 0x93, 5, ScrollCode::ThumbTrack, 1, 5},
        {1, 0x93, 3, ScrollCode::PageUp, 0, 0},
        {1, 0x93, 0, ScrollCode::LineUp, 0, 0},
        {11, 0x7F, 0, ScrollCode::LineDown, 0, 0},  // 5 lines: nothing to scroll
        {11, 0xFF, 0, ScrollCode::PageDown, 0, 3},  // 8 lines with bit 7 set
        {30, 0x00, 3, ScrollCode::LineDown, 0, 4},  // 9 lines
        {30, 0x00, 4, ScrollCode::LineDown, 0, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.item << " top " << c.topLine);
        g_cpuMemory[g_ioRegisterItems[c.item].address] = c.value;
        Show(c.item);
        g_ioRegisterItems[c.item].topLine = c.topLine;
        ScrollRegisterItem(c.code, c.position);
        EXPECT_EQ(g_ioRegisterItems[c.item].topLine, c.expected);
    }
}

TEST_F(RegisterViewTest, RefreshSetsButtonsForRunStateAndPage)
{
    g_cpuMemory[0x2000] = 0x93;
    struct Case {
        const char* what;
        int32_t loaded, running, item;  // item 0: the CPU page
        bool step, goShown;
        bool back, next;
    };
    const Case cases[] = {
        {"stopped, first PPU register", 1, 0, 1, true, true, false, true},
        {"running, last PPU register", 1, 1, 9, false, false, true, false},
        {"file dialog open", 1, 2, 12, true, true, true, true},
        {"stopped, last joypad register", 1, 0, 32, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_romLoaded = c.loaded;
        g_running.store(c.running);
        Show(c.item);
        g_ioRegisterItems[c.item].topLine = 2;
        const RegisterViewControls view = RefreshRegisterView();
        EXPECT_TRUE(view.nmiEnabled);
        EXPECT_TRUE(view.vblankEnabled);
        EXPECT_TRUE(view.goEnabled);
        EXPECT_TRUE(view.breakEnabled);
        EXPECT_EQ(view.singleStepEnabled, c.step);
        EXPECT_EQ(view.goShown, c.goShown);
        EXPECT_EQ(view.refreshEnabled, true);
        EXPECT_EQ(view.backEnabled, c.back);
        EXPECT_EQ(view.nextEnabled, c.next);
        EXPECT_TRUE(view.paneShown);
        EXPECT_FALSE(view.drawCpuPanel);
        EXPECT_EQ(view.nmiPlace.x, 30);
        EXPECT_EQ(view.nmiPlace.y, 100);
        EXPECT_EQ(view.vblankPlace.x, 20);
        EXPECT_EQ(view.vblankPlace.y, 130);
        ASSERT_TRUE(view.scroll.has_value());
        EXPECT_EQ(view.scroll->maximum, view.lineCount > 5 ? view.lineCount - 5 : 0);
        EXPECT_EQ(view.scroll->position, 2);
    }
    // The first PPU register decoded: 11 lines, scroll 0..6.
    g_romLoaded = 1;
    g_running.store(0);
    Show(1);
    EXPECT_EQ(RefreshRegisterView().lineCount, 11);
    EXPECT_EQ(RefreshRegisterView().scroll->maximum, 6);
}

TEST_F(RegisterViewTest, RefreshOfTheCpuPageAndWithoutImage)
{
    // CPU page with an image: the list buttons and the scroll bar are left alone.
    g_registerPage = REGISTER_PAGE_CPU;
    g_running.store(1);
    RegisterViewControls view = RefreshRegisterView();
    EXPECT_TRUE(view.drawCpuPanel);
    EXPECT_FALSE(view.paneShown);
    EXPECT_FALSE(view.singleStepEnabled);
    EXPECT_EQ(view.goShown, false);
    EXPECT_EQ(view.nmiPlace.x, 218);
    EXPECT_EQ(view.nmiPlace.y, 70);
    EXPECT_EQ(view.vblankPlace.x, 283);
    EXPECT_EQ(view.vblankPlace.y, 70);
    EXPECT_FALSE(view.refreshEnabled.has_value());
    EXPECT_FALSE(view.backEnabled.has_value());
    EXPECT_FALSE(view.scroll.has_value());

    // No cartridge: all eight disabled, empty scroll bar, GO/BREAK left as they are.
    g_romLoaded = 0;
    g_running.store(0);
    for (int32_t page : {REGISTER_PAGE_CPU, REGISTER_PAGE_SOUND}) {
        SCOPED_TRACE(page);
        g_registerPage = page;
        view = RefreshRegisterView();
        EXPECT_FALSE(view.nmiEnabled);
        EXPECT_FALSE(view.vblankEnabled);
        EXPECT_FALSE(view.goEnabled);
        EXPECT_FALSE(view.breakEnabled);
        EXPECT_FALSE(view.singleStepEnabled);
        EXPECT_EQ(view.refreshEnabled, false);
        EXPECT_EQ(view.backEnabled, false);
        EXPECT_EQ(view.nextEnabled, false);
        EXPECT_FALSE(view.goShown.has_value());
        ASSERT_TRUE(view.scroll.has_value());
        EXPECT_EQ(view.scroll->maximum, 0);
        EXPECT_EQ(view.paneShown, page != REGISTER_PAGE_CPU);
    }
    EXPECT_STREQ(RegisterItemTitle(), "UNAVAILABLE                     ");
}

TEST_F(RegisterViewTest, GroupsKeepTheirItemAndItsScroll)
{
    g_registerPage = REGISTER_PAGE_SOUND;
    StepRegisterItem(-1);  // already first
    EXPECT_EQ(CurrentRegisterItem(), 10);
    for (int i = 0; i < 3; ++i) StepRegisterItem(+1);
    EXPECT_EQ(CurrentRegisterItem(), 13);
    ScrollRegisterItem(ScrollCode::LineDown, 0);  // 6 lines: 0..1
    EXPECT_EQ(g_ioRegisterItems[13].topLine, 1);

    g_registerPage = REGISTER_PAGE_PPU;
    EXPECT_EQ(CurrentRegisterItem(), 1);
    EXPECT_STREQ(RegisterItemTitle(), "[PPUCNT0] PPU Control #1        ");

    g_registerPage = REGISTER_PAGE_SOUND;
    EXPECT_EQ(CurrentRegisterItem(), 13);
    EXPECT_EQ(g_ioRegisterItems[13].topLine, 1);
    EXPECT_STREQ(RegisterItemTitle(), "Pulse 1 Frequency Value #2      ");

    g_registerPage = REGISTER_PAGE_JOYPAD;
    for (int i = 0; i < 5; ++i) StepRegisterItem(+1);
    EXPECT_EQ(CurrentRegisterItem(), 32);
}

}  // namespace

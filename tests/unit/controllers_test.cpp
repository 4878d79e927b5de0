// Controller input: the key map, the marker bits, the cycle-budget keys, the
// mode keys and the joystick poll.
#include <map>

#include "fixture.h"

namespace {

constexpr uint32_t UNMAPPED_KEY = 0x70;

class ControllerTest : public ConsoleTest {
protected:
    void Down(uint32_t key) { display->OnKeyDown(key, 1, 0); }
    void Up(uint32_t key) { display->OnKeyUp(key, 1, 0); }
    uint32_t Pad1() const { return display->padState1.load(); }
    uint32_t Pad2() const { return display->padState2.load(); }
    uint32_t Budget() const { return machine->cycleBudget.load(); }
};

TEST_F(ControllerTest, KeyMap)
{
    struct Case {
        uint32_t key;
        int pad;
        uint32_t bit;
    } cases[] = {
        {0xBE, 1, PAD_A},     {0xBC, 1, PAD_B},    {0x4C, 1, PAD_SELECT}, {0x4B, 1, PAD_START},
        {0x26, 1, PAD_UP},    {0x28, 1, PAD_DOWN}, {0x25, 1, PAD_LEFT},   {0x27, 1, PAD_RIGHT},
        {0x58, 2, PAD_A},     {0x5A, 2, PAD_B},    {0x53, 2, PAD_SELECT}, {0x41, 2, PAD_START},
        {0x54, 2, PAD_UP},    {0x56, 2, PAD_DOWN}, {0x46, 2, PAD_LEFT},   {0x47, 2, PAD_RIGHT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key);
        Down(c.key);
        EXPECT_EQ(Pad1(), PAD1_MARKER | (c.pad == 1 ? c.bit : 0));
        EXPECT_EQ(Pad2(), PAD2_MARKER | (c.pad == 2 ? c.bit : 0));
        Up(c.key);
        EXPECT_EQ(Pad1(), PAD1_MARKER);
        EXPECT_EQ(Pad2(), PAD2_MARKER);
    }
}

TEST_F(ControllerTest, AnyKeySetsOnlyTheMarkers)
{
    EXPECT_EQ(Pad1(), 0u);
    EXPECT_EQ(Pad2(), 0u);
    Down(UNMAPPED_KEY);
    EXPECT_EQ(Pad1(), PAD1_MARKER);
    EXPECT_EQ(Pad2(), PAD2_MARKER);
    EXPECT_EQ(Budget(), CYCLES_PER_SCANLINE);
}

TEST_F(ControllerTest, OppositeDirectionsTogether)
{
    Down(VK_LEFT);
    Down(VK_RIGHT);
    Down(VK_UP);
    Down(VK_DOWN);
    EXPECT_EQ(Pad1(), PAD1_MARKER | PAD_LEFT | PAD_RIGHT | PAD_UP | PAD_DOWN);
    Up(VK_LEFT);
    EXPECT_EQ(Pad1(), PAD1_MARKER | PAD_RIGHT | PAD_UP | PAD_DOWN);
}

TEST_F(ControllerTest, BudgetKeysWithTheFloorOfFive)
{
    for (int i = 0; i < 200; ++i) Down(VK_OEM_MINUS);
    EXPECT_EQ(Budget(), MIN_CYCLE_BUDGET);
    for (int i = 0; i < 1000; ++i) Down(VK_OEM_PLUS);
    EXPECT_EQ(Budget(), MIN_CYCLE_BUDGET + 1000);

    // Any key pulls a budget below the floor back up, also in joystick mode.
    Up(0x32);
    machine->cycleBudget = 2;
    Down(UNMAPPED_KEY);
    EXPECT_EQ(Budget(), MIN_CYCLE_BUDGET);
    Down(VK_OEM_PLUS);
    EXPECT_EQ(Budget(), MIN_CYCLE_BUDGET + 1);
}

TEST_F(ControllerTest, ModeChangesOnKeyUpOnly)
{
    Down(0x32);
    EXPECT_EQ(display->joystickMode.load(), 0u);
    Up(0x32);
    EXPECT_EQ(display->joystickMode.load(), 1u);

    // In joystick mode keys leave the words alone.
    Down(0xBE);
    EXPECT_EQ(Pad1(), PAD1_MARKER);  // from the key-down of 2
    Down(0x31);
    EXPECT_EQ(display->joystickMode.load(), 1u);
    Up(0x31);
    EXPECT_EQ(display->joystickMode.load(), 0u);
    Down(0xBE);
    EXPECT_EQ(Pad1(), PAD1_MARKER | PAD_A);
}

TEST_F(ControllerTest, HeldKeySurvivesTheSwitchUntilThePoll)
{
    Down(0xBE);
    Up(0x32);
    EXPECT_EQ(Pad1(), PAD1_MARKER | PAD_A);
    Up(0xBE);  // released in joystick mode: no effect
    EXPECT_EQ(Pad1(), PAD1_MARKER | PAD_A);
    display->PollJoysticks();
    EXPECT_EQ(Pad1(), PAD1_MARKER);
}

class FakeJoysticks : public platform::JoystickSource {
public:
    bool GetPosition(int id, platform::JoystickPosition& position) override
    {
        auto it = positions.find(id);
        if (it == positions.end()) return false;
        position = it->second;
        return true;
    }
    std::map<int, platform::JoystickPosition> positions;
};

TEST_F(ControllerTest, JoystickThresholdsAndButtons)
{
    struct Case {
        uint32_t x;
        uint32_t y;
        uint32_t buttons;
        uint32_t pad;
    } cases[] = {
        {0x8000, 0x8000, 0, 0},
        {0x3FFF, 0x8000, 0, PAD_LEFT},
        {0x4000, 0x8000, 0, 0},
        {0xC000, 0x8000, 0, 0},
        {0xC001, 0x8000, 0, PAD_RIGHT},
        {0x8000, 0x0000, 0, PAD_UP},
        {0x8000, 0x4000, 0, 0},
        {0x8000, 0xC000, 0, 0},
        {0x8000, 0xFFFF, 0, PAD_DOWN},
        {0x8000, 0x8000, 0x1, PAD_B},
        {0x8000, 0x8000, 0x2, PAD_A},
        {0x8000, 0x8000, 0x4, PAD_SELECT},
        {0x8000, 0x8000, 0x8, PAD_START},
        {0x8000, 0x8000, 0x30, 0},
        {0x0000, 0xFFFF, 0xF, PAD_LEFT | PAD_DOWN | PAD_A | PAD_B | PAD_SELECT | PAD_START},
    };
    FakeJoysticks joysticks;
    const platform::Services saved = platform::Get();
    platform::Services services = saved;
    services.joysticks = &joysticks;
    platform::Install(services);
    display->joystickMode = 1;

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.x << " " << c.y << " " << c.buttons);
        joysticks.positions = {{0, {c.x, c.y, c.buttons}}};
        display->PollJoysticks();
        EXPECT_EQ(Pad1(), PAD1_MARKER | c.pad);
        EXPECT_EQ(Pad2(), PAD2_MARKER);  // joystick 2 missing: nothing pressed
        joysticks.positions = {{1, {c.x, c.y, c.buttons}}};
        display->PollJoysticks();
        EXPECT_EQ(Pad1(), PAD1_MARKER);
        EXPECT_EQ(Pad2(), PAD2_MARKER | c.pad);
    }

    // The keyboard mode does not poll.
    display->joystickMode = 0;
    joysticks.positions = {{0, {0, 0, 0xF}}};
    display->PollJoysticks();
    EXPECT_EQ(Pad1(), PAD1_MARKER);
    platform::Install(saved);
}

TEST_F(ControllerTest, PortShowsButtonsThenZerosThenTheMarker)
{
    auto ReadPort = [this](uint16_t port) {
        std::string bits;
        for (int i = 0; i < 24; ++i) bits += machine->ReadMemory(port) == 0x41 ? '1' : '0';
        return bits;
    };
    g_joypadBit1 = g_joypadBit2 = 1;  // strobed
    EXPECT_EQ(ReadPort(0x4016), std::string(24, '0'));  // no key event yet

    Down(0xBE);    // A
    Down(VK_LEFT);
    Down(0x41);    // controller 2 Start
    EXPECT_EQ(ReadPort(0x4016), "100000100000000000010000");
    EXPECT_EQ(ReadPort(0x4017), "000100000000000000100000");
}

}  // namespace

// The two controller words, driven by the keyboard or by the first two
// joysticks, and the keys that change the CPU's cycle budget.
#include "core/machine.h"
#include "video/display.h"

namespace {

struct KeyBinding {
    uint32_t key;
    int pad;  // 1 or 2
    uint32_t bit;
};

constexpr KeyBinding KEY_MAP[] = {
    {VK_OEM_PERIOD, 1, PAD_A}, {VK_OEM_COMMA, 1, PAD_B}, {0x4C, 1, PAD_SELECT},
    {0x4B, 1, PAD_START},      {VK_UP, 1, PAD_UP},       {VK_DOWN, 1, PAD_DOWN},
    {VK_LEFT, 1, PAD_LEFT},    {VK_RIGHT, 1, PAD_RIGHT},
    {0x58, 2, PAD_A},          {0x5A, 2, PAD_B},         {0x53, 2, PAD_SELECT},
    {0x41, 2, PAD_START},      {0x54, 2, PAD_UP},        {0x56, 2, PAD_DOWN},
    {0x46, 2, PAD_LEFT},       {0x47, 2, PAD_RIGHT},
};

constexpr uint32_t KEY_KEYBOARD_MODE = 0x31;
constexpr uint32_t KEY_JOYSTICK_MODE = 0x32;

const KeyBinding* FindBinding(uint32_t key)
{
    for (const KeyBinding& binding : KEY_MAP)
        if (binding.key == key) return &binding;
    return nullptr;
}

uint32_t PadFromJoystick(const platform::JoystickPosition& position)
{
    uint32_t pad = 0;
    if (position.x < 0x4000) pad |= PAD_LEFT;
    if (position.x > 0xC000) pad |= PAD_RIGHT;
    if (position.y < 0x4000) pad |= PAD_UP;
    if (position.y > 0xC000) pad |= PAD_DOWN;
    if (position.buttons & 0x01) pad |= PAD_B;
    if (position.buttons & 0x02) pad |= PAD_A;
    if (position.buttons & 0x04) pad |= PAD_SELECT;
    if (position.buttons & 0x08) pad |= PAD_START;
    return pad;
}

}  // namespace

void CDisplayWindow::OnKeyDown(uint32_t key, uint32_t, uint32_t)
{
    if (CMachine* machine = g_machine) {
        uint32_t budget = machine->cycleBudget.load(std::memory_order_relaxed);
        if (key == VK_OEM_MINUS) budget -= 1;
        if (key == VK_OEM_PLUS) budget += 1;
        if (budget < MIN_CYCLE_BUDGET) budget = MIN_CYCLE_BUDGET;
        machine->cycleBudget.store(budget, std::memory_order_relaxed);
    }

    if (joystickMode.load(std::memory_order_relaxed)) return;
    padState1.fetch_or(PAD1_MARKER, std::memory_order_relaxed);
    padState2.fetch_or(PAD2_MARKER, std::memory_order_relaxed);
    if (const KeyBinding* binding = FindBinding(key))
        (binding->pad == 1 ? padState1 : padState2).fetch_or(binding->bit, std::memory_order_relaxed);
}

void CDisplayWindow::OnKeyUp(uint32_t key, uint32_t, uint32_t)
{
    // Only the release switches the mode.
    if (key == KEY_KEYBOARD_MODE) joystickMode.store(0, std::memory_order_relaxed);
    if (key == KEY_JOYSTICK_MODE) joystickMode.store(1, std::memory_order_relaxed);

    if (joystickMode.load(std::memory_order_relaxed)) return;
    padState1.fetch_or(PAD1_MARKER, std::memory_order_relaxed);
    padState2.fetch_or(PAD2_MARKER, std::memory_order_relaxed);
    if (const KeyBinding* binding = FindBinding(key))
        (binding->pad == 1 ? padState1 : padState2).fetch_and(~binding->bit, std::memory_order_relaxed);
}

void CDisplayWindow::PollJoysticks()
{
    if (!joystickMode.load(std::memory_order_relaxed)) return;
    uint32_t pad1 = PAD1_MARKER;
    uint32_t pad2 = PAD2_MARKER;
    if (platform::JoystickSource* joysticks = platform::Get().joysticks) {
        platform::JoystickPosition position;
        if (joysticks->GetPosition(0, position)) pad1 |= PadFromJoystick(position);
        position = platform::JoystickPosition{};
        if (joysticks->GetPosition(1, position)) pad2 |= PadFromJoystick(position);
    }
    padState1.store(pad1, std::memory_order_relaxed);
    padState2.store(pad2, std::memory_order_relaxed);
}

// The test-cartridge protocol: $6000 holds $80 while a test runs, $81 when it
// wants RESET pressed, the result code (0 passed) below $80; DE B0 61 at
// $6001-$6003 says the protocol is in use; a zero-terminated text is at $6004.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tools {

// Exit code of --test-result when the cartridge never reported.
constexpr int NO_TEST_RESULT = 124;

class TestProtocol {
public:
    // `peek` reads CPU memory without side effects; `reset` presses RESET.
    TestProtocol(std::function<uint8_t(uint16_t)> peek, std::function<void()> reset);
    explicit TestProtocol(std::function<uint8_t(uint16_t)> peek);

    // After each frame; true once a result is in (then `result` holds it).
    bool Check(int frame);
    std::string Text() const;
    // The signature is in place: the cartridge reports this way, whether or
    // not its result is in yet.
    bool Started() const;

    int result = -1;

    // The cartridge wants the press at least 100 ms after asking.
    static constexpr int RESET_DELAY_FRAMES = 8;

private:
    std::function<uint8_t(uint16_t)> peek;
    std::function<void()> reset;
    int resetAt = -1;
};

}  // namespace tools

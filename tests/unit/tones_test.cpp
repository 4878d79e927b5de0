// The tone buffers made at start-up and their retuning once a frame.
#include <vector>

#include "fixture.h"

namespace {

using ToneTest = ConsoleTest;

TEST_F(ToneTest, TriangleWaveform)
{
    ASSERT_NE(display->triangleBuffer, nullptr);
    const std::vector<uint8_t> samples = display->triangleBuffer->Samples();
    ASSERT_EQ(samples.size(), 512u);
    // Rising runs of eight, then the odd second half masked with 0x0F.
    std::vector<uint8_t> period;
    for (int run = 0; run < 8; ++run) period.insert(period.end(), 8, uint8_t(0x80 + 0x10 * run));
    for (int repeat = 0; repeat < 8; ++repeat)
        for (uint8_t b : {0x0E, 0x0C, 0x0A, 0x08, 0x06, 0x04, 0x02, 0x00}) period.push_back(b);
    for (int copy = 0; copy < 4; ++copy)
        for (int i = 0; i < 128; ++i) ASSERT_EQ(samples[copy * 128 + i], period[i]) << copy * 128 + i;

    EXPECT_TRUE(display->triangleBuffer->Playing());
    EXPECT_EQ(display->triangleBuffer->Volume(), -10000);
    EXPECT_EQ(display->triangleBuffer->Frequency(), TONE_RATE);
}

TEST_F(ToneTest, PulseBuffersArePreparedButNeverStarted)
{
    for (platform::ToneBuffer* buffer : {display->square1Buffer, display->square2Buffer}) {
        ASSERT_NE(buffer, nullptr);
        const std::vector<uint8_t> samples = buffer->Samples();
        ASSERT_EQ(samples.size(), 256u);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(samples[i], (i % 128) < 97 ? 0x7F : 0x81) << i;
        EXPECT_FALSE(buffer->Playing());
        EXPECT_EQ(buffer->Volume(), -10000);
    }
}

struct TriangleCase {
    const char* name;
    uint8_t control;  // $4008
    uint8_t low;      // $400A
    uint8_t high;     // $400B
    uint8_t enable;   // $4015
    uint32_t rate;
    int32_t volume;
};

TEST_F(ToneTest, TriangleRateAndVolume)
{
    const TriangleCase cases[] = {
        {"period 508", 0x81, 0xFC, 0x01, 0x04, 14037, -2000},
        {"only the low three bits of $400B", 0x81, 0xFC, 0xF9, 0x04, 14037, -2000},
        {"longest period", 0x81, 0xFF, 0x07, 0x04, 3495, -2000},
        {"control zero", 0x00, 0xFC, 0x01, 0x04, 14037, -10000},
        {"channel disabled", 0x81, 0xFC, 0x01, 0x0B, 14037, -10000},
        {"period 0 keeps the rate", 0x81, 0x00, 0x00, 0x04, 14037, -2000},
        {"period 1 keeps the rate", 0x81, 0x01, 0x00, 0x04, 14037, -2000},
        {"period 63: 111860 is refused too", 0x81, 0x3F, 0x00, 0x04, 14037, -2000},
        {"period 100", 0x81, 0x64, 0x00, 0x04, 70187, -2000},
    };
    for (const TriangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from the rate of period 508, which the refused rates keep.
        g_cpuMemory[0x400A] = 0xFC;
        g_cpuMemory[0x400B] = 0x01;
        display->UpdateTones();
        g_cpuMemory[0x4008] = c.control;
        g_cpuMemory[0x400A] = c.low;
        g_cpuMemory[0x400B] = c.high;
        g_cpuMemory[0x4015] = c.enable;
        display->UpdateTones();
        EXPECT_EQ(display->triangleBuffer->Frequency(), c.rate);
        EXPECT_EQ(display->triangleBuffer->Volume(), c.volume);
    }
}

TEST_F(ToneTest, PulseRatesAndVolumes)
{
    g_cpuMemory[0x4002] = 0xFF;
    g_cpuMemory[0x4003] = 0x07;  // 3579545 / 2048
    g_cpuMemory[0x4006] = 0x00;
    g_cpuMemory[0x4007] = 0x01;  // 3579545 / 257
    g_cpuMemory[0x4015] = 0x03;
    display->UpdateTones();
    EXPECT_EQ(display->square1Buffer->Frequency(), 1747u);
    EXPECT_EQ(display->square2Buffer->Frequency(), 13928u);
    EXPECT_EQ(display->square1Buffer->Volume(), 0);
    EXPECT_EQ(display->square2Buffer->Volume(), -10000);  // whatever bit 1 says
    EXPECT_FALSE(display->square1Buffer->Playing());

    g_cpuMemory[0x4015] = 0x02;
    display->UpdateTones();
    EXPECT_EQ(display->square1Buffer->Volume(), -10000);
}

TEST_F(ToneTest, RatesOutsideTheLimitsAreRefused)
{
    platform::ToneBuffer* buffer = display->triangleBuffer;
    struct Case {
        uint32_t rate;
        bool accepted;
    } cases[] = {{99, false}, {100, true}, {100000, true}, {100001, false}, {TONE_CLOCK, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        ASSERT_TRUE(buffer->SetFrequency(5000));
        EXPECT_EQ(buffer->SetFrequency(c.rate), c.accepted);
        EXPECT_EQ(buffer->Frequency(), c.accepted ? c.rate : 5000u);
    }
    EXPECT_FALSE(buffer->SetVolume(-10001));
    EXPECT_FALSE(buffer->SetVolume(1));
    EXPECT_TRUE(buffer->SetVolume(-10000));
}

}  // namespace

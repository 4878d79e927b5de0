// Looping tone buffers and the software mixer that turns the playing ones into
// 44,100 Hz 16-bit mono samples: the stand-in for the sound card's buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

constexpr int MIXER_RATE = 44100;
constexpr uint32_t MIN_TONE_RATE = 100;
constexpr uint32_t MAX_TONE_RATE = 100000;
constexpr int32_t VOLUME_SILENT = -10000;  // hundredths of a decibel
constexpr int32_t VOLUME_FULL = 0;

class Mixer;

// 8-bit unsigned samples (0x80 the midpoint) played at a settable rate.
class ToneBuffer {
public:
    // Writes the samples (the lock/write/unlock of the original buffers).
    bool Write(const uint8_t* data, size_t size);
    // Refuses rates outside 100..100,000 samples per second; the old stays.
    bool SetFrequency(uint32_t rate);
    uint32_t Frequency() const;
    // Hundredths of a decibel, -10,000 (silence) to 0; others are refused.
    bool SetVolume(int32_t volume);
    int32_t Volume() const;
    void Play(bool looping);
    void Stop();
    bool Playing() const;
    size_t Size() const;
    // A copy of the samples.
    std::vector<uint8_t> Samples() const;

private:
    friend class Mixer;
    explicit ToneBuffer(Mixer& mixer, size_t size, uint32_t rate);
    Mixer& mixer;
    std::vector<uint8_t> samples;
    uint32_t frequency;
    int32_t volume = VOLUME_FULL;
    bool playing = false;
    bool looping = false;
    double position = 0.0;  // in samples of this buffer
};

class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The mixer owns its buffers; they live as long as it does.
    ToneBuffer* CreateToneBuffer(size_t size, uint32_t rate);
    // Produces `count` output samples from the playing buffers.
    void Mix(int16_t* out, size_t count);

private:
    friend class ToneBuffer;
    mutable std::mutex mutex;
    std::vector<std::unique_ptr<ToneBuffer>> buffers;
};

}  // namespace platform

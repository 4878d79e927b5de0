#include "platform/tone.h"

#include <algorithm>
#include <cmath>

namespace platform {

ToneBuffer::ToneBuffer(Mixer& mixer, size_t size, uint32_t rate)
    : mixer(mixer), samples(size, 0x80), frequency(rate)
{
}

bool ToneBuffer::Write(const uint8_t* data, size_t size)
{
    if (!data || size > samples.size()) return false;
    std::lock_guard<std::mutex> guard(mixer.mutex);
    std::copy(data, data + size, samples.begin());
    return true;
}

bool ToneBuffer::SetFrequency(uint32_t rate)
{
    if (rate < MIN_TONE_RATE || rate > MAX_TONE_RATE) return false;
    std::lock_guard<std::mutex> guard(mixer.mutex);
    frequency = rate;
    return true;
}

uint32_t ToneBuffer::Frequency() const
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    return frequency;
}

bool ToneBuffer::SetVolume(int32_t value)
{
    if (value < VOLUME_SILENT || value > VOLUME_FULL) return false;
    std::lock_guard<std::mutex> guard(mixer.mutex);
    volume = value;
    return true;
}

int32_t ToneBuffer::Volume() const
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    return volume;
}

void ToneBuffer::Play(bool loop)
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    playing = true;
    looping = loop;
}

void ToneBuffer::Stop()
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    playing = false;
}

bool ToneBuffer::Playing() const
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    return playing;
}

size_t ToneBuffer::Size() const { return samples.size(); }

std::vector<uint8_t> ToneBuffer::Samples() const
{
    std::lock_guard<std::mutex> guard(mixer.mutex);
    return samples;
}

ToneBuffer* Mixer::CreateToneBuffer(size_t size, uint32_t rate)
{
    if (size == 0) return nullptr;
    if (rate < MIN_TONE_RATE || rate > MAX_TONE_RATE) return nullptr;
    std::lock_guard<std::mutex> guard(mutex);
    buffers.push_back(std::unique_ptr<ToneBuffer>(new ToneBuffer(*this, size, rate)));
    return buffers.back().get();
}

void Mixer::Mix(int16_t* out, size_t count)
{
    if (!out || count == 0) return;
    std::vector<double> sum(count, 0.0);
    {
        std::lock_guard<std::mutex> guard(mutex);
        for (auto& buffer : buffers) {
            if (!buffer->playing) continue;
            const double size = static_cast<double>(buffer->samples.size());
            const double step = static_cast<double>(buffer->frequency) / MIXER_RATE;
            // Silence is exact; the position still advances so a muted tone
            // resumes where it would have been.
            const double gain =
                buffer->volume <= VOLUME_SILENT ? 0.0 : std::pow(10.0, buffer->volume / 2000.0);
            double position = buffer->position;
            for (size_t i = 0; i < count; ++i) {
                const size_t index = std::min(static_cast<size_t>(position),
                                              buffer->samples.size() - 1);
                sum[i] += (static_cast<int>(buffer->samples[index]) - 128) * 256 * gain;
                position += step;
                if (position >= size) {
                    if (!buffer->looping) {
                        buffer->playing = false;
                        position = 0.0;
                        break;
                    }
                    position = std::fmod(position, size);
                }
            }
            buffer->position = position;
        }
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lround(sum[i]), -32768L, 32767L));
}

}  // namespace platform

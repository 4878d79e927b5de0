// Once a frame: the looping triangle buffer is retuned from the triangle
// channel's period and switched between audible and silent. The pulse buffers
// are retuned as well but never started.
#include "core/machine.h"
#include "video/display.h"

void CDisplayWindow::UpdateTones()
{
    const uint8_t* const io = g_cpuMemory;

    if (triangleBuffer) {
        const uint32_t period = ((io[0x400B] & 7u) << 8) + io[0x400A];
        // Refused rates (periods 0 and 1) leave the previous one.
        triangleBuffer->SetFrequency(TONE_CLOCK / ((period >> 1) + 1));
        const bool audible = io[0x4008] != 0 && (io[0x4015] & 0x04);
        triangleBuffer->SetVolume(audible ? -2000 : platform::VOLUME_SILENT);
    }
    if (square1Buffer) {
        square1Buffer->SetFrequency(TONE_CLOCK / (((io[0x4003] & 7u) << 8) + io[0x4002] + 1));
        square1Buffer->SetVolume((io[0x4015] & 0x01) ? platform::VOLUME_FULL
                                                     : platform::VOLUME_SILENT);
    }
    if (square2Buffer) {
        square2Buffer->SetFrequency(TONE_CLOCK / (((io[0x4007] & 7u) << 8) + io[0x4006] + 1));
        square2Buffer->SetVolume(platform::VOLUME_SILENT);
    }
}

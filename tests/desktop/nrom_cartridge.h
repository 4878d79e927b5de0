// A one-bank NROM cartridge file made from a few program bytes, for the tests
// that load a cartridge the way a user does.
#pragma once

#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

// Writes `name` into `dir`: 16 KB PRG at $C000 holding `program` from $C000,
// 8 KB CHR, the reset vector at $C000 and NMI and IRQ at `interrupts`. The
// path, or an empty string when the file cannot be written.
inline std::string WriteNromCartridge(const QTemporaryDir& dir, const char* name,
                                      std::initializer_list<uint8_t> program, uint16_t interrupts,
                                      uint8_t flags6 = 0x00)
{
    std::vector<uint8_t> file(16 + 16384 + 8192, 0);
    const uint8_t header[16] = {'N', 'E', 'S', 0x1A, 1, 1, flags6, 0};
    std::copy(header, header + 16, file.begin());
    uint8_t* prg = file.data() + 16;
    std::copy(program.begin(), program.end(), prg);
    const auto low = static_cast<uint8_t>(interrupts), high = static_cast<uint8_t>(interrupts >> 8);
    const uint8_t vectors[6] = {low, high, 0x00, 0xC0, low, high};
    std::copy(vectors, vectors + 6, prg + 0x3FFA);
    const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return {};
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written ? path : std::string();
}

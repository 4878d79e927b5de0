// A project cartridge read into the accurate console's image (an empty
// image when the file is short), for tests that build a console directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "accurate/console.h"

inline accurate::CartridgeImage LoadAccurateImage(const std::string& name)
{
    std::ifstream f(std::string(TARVEL_CARTRIDGE_DIR) + "/" + name + ".nes", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    accurate::CartridgeImage image;
    if (bytes.size() < 16) return image;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t prg = size_t(b[4]) * 16384, chr = size_t(b[5]) * 8192;
    if (bytes.size() < 16 + prg + chr) return image;
    image.prg.assign(b + 16, b + 16 + prg);
    image.chr.assign(b + 16 + prg, b + 16 + prg + chr);
    image.mapper = (b[6] >> 4) | (b[7] & 0xF0);
    image.mirroring = (b[6] & 1) ? accurate::Mirroring::Vertical : accurate::Mirroring::Horizontal;
    return image;
}

// The generated table of embedded resources.
#pragma once

#include <cstdint>

#include "resources/resources.h"

namespace resources {

struct TableEntry {
    Kind kind;
    int id;
    int frames;
    const uint8_t* begin;
    const uint8_t* end;
};

// Ends with an entry whose begin is null.
extern const TableEntry g_resourceTable[];

}  // namespace resources

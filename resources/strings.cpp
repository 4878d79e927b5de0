#include "resources/resources.h"

namespace resources {

const char* LoadString(int id)
{
    switch (id) {
    case 103: return "Windows sockets initialization failed.";
    default: return nullptr;
    }
}

}  // namespace resources

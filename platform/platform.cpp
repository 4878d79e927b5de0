#include "platform/platform.h"

namespace platform {

namespace {
Services g_services;
}

std::unique_ptr<Surface> VideoDevice::CreateSurface(int width, int height)
{
    return std::make_unique<Surface>(width, height);
}

Services& Get() { return g_services; }

void Install(const Services& services) { g_services = services; }

}  // namespace platform

#include "platform/headless.h"

namespace platform {

bool HeadlessShell::OpenFileDialog(const std::string&, const std::string&, const std::string&,
                                   std::string& path, std::string& name)
{
    if (nextDialogPath.empty()) return false;
    path = nextDialogPath;
    const auto slash = path.find_last_of('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    nextDialogPath.clear();
    return true;
}

HeadlessPlatform::HeadlessPlatform(PixelFormat format) : video(format)
{
    Services services;
    services.video = &video;
    services.audio = &audio;
    services.joysticks = &joysticks;
    services.shell = &shell;
    Install(services);
}

}  // namespace platform

// The title logo rising out from behind the robot: 79 frames paced by the
// screen's vertical blank.
#include "video/display.h"

namespace {

constexpr int STARTUP_BITMAP = 142;
constexpr int STARTUP_FRAMES = 79;
constexpr int PICTURE_X = 36;
constexpr int ROBOT_Y = 75;
constexpr int LOGO_START_Y = 96;  // minus the frame number
constexpr platform::Rect LOGO_DRAWN{0, 0, 183, 50};
constexpr platform::Rect ROBOT_DRAWN{0, 0, 183, 150};

}  // namespace

void CDisplayWindow::PlayStartupAnimation()
{
    robotSurface = LoadBitmapSurface(STARTUP_BITMAP, 0, 79, 183, 150);
    logoSurface = LoadBitmapSurface(STARTUP_BITMAP, 0, 27, 183, 60);
    SetSourceColorKey(robotSurface.get(), -1);
    SetSourceColorKey(logoSurface.get(), -1);

    // Missing artwork is skipped; the pacing and the shows still happen.
    for (int frame = 1; frame <= STARTUP_FRAMES; ++frame) {
        FillSurface(backSurface.get(), 0);
        if (backSurface && logoSurface)
            backSurface->BltFast(PICTURE_X, LOGO_START_Y - frame, *logoSurface, LOGO_DRAWN, false);
        if (backSurface && robotSurface)
            backSurface->BltFast(PICTURE_X, ROBOT_Y, *robotSurface, ROBOT_DRAWN, true);
        if (platform::VideoDevice* video = platform::Get().video) video->WaitForVerticalBlank();
        ShowBackSurface();
    }
}

// Tarvel, the desktop program.
#include "frontend/emulator_app.h"

int main(int argc, char** argv)
{
    CEmulatorApp app(argc, argv);
    if (!app.InitInstance()) return 1;
    const int result = app.exec();
    app.ExitInstance();
    return result;
}

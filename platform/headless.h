// The headless back end: a 5-6-5 screen that shows nothing, the mixer without
// a sound card, no joysticks and a shell whose dialog is always cancelled.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class HeadlessVideo : public VideoDevice {
public:
    explicit HeadlessVideo(PixelFormat format = PixelFormat::Rgb565) : format(format) {}
    PixelFormat ScreenFormat() const override { return format; }
    void ShowSurface(Surface&, const Rect&) override { ++shown; }
    void WaitForVerticalBlank() override {}
    std::atomic<int> shown{0};

private:
    PixelFormat format;
};

class HeadlessAudio : public AudioDevice {
public:
    bool Open() override { return true; }
    Mixer& GetMixer() override { return mixer; }

private:
    Mixer mixer;
};

class NoJoysticks : public JoystickSource {
public:
    bool GetPosition(int, JoystickPosition&) override { return false; }
};

class HeadlessShell : public Shell {
public:
    // The next dialog answers with this path (empty: cancel).
    std::string nextDialogPath;
    std::vector<std::string> debugOutput;
    int repaints = 0;

    bool OpenFileDialog(const std::string&, const std::string&, const std::string&,
                        std::string& path, std::string& name) override;
    void SetBusyCursor(bool) override {}
    void RepaintNow(WindowId) override { ++repaints; }
    void RequestRepaint(WindowId) override { ++repaints; }
    void RequestRepaint(WindowId, const Rect&) override { ++repaints; }
    void DebugOutput(const char* text) override { debugOutput.emplace_back(text); }
};

// Owns one set of headless services and installs it.
class HeadlessPlatform {
public:
    explicit HeadlessPlatform(PixelFormat format = PixelFormat::Rgb565);
    HeadlessVideo video;
    HeadlessAudio audio;
    NoJoysticks joysticks;
    HeadlessShell shell;
};

}  // namespace platform

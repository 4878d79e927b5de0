#include "platform/desktop/sdl_devices.h"

namespace platform::desktop {

namespace {

// SDL's own SIGINT/SIGTERM handlers would turn a kill into an SDL event that
// nobody reads; the program must end on a signal as any other does.
void PrepareSdl() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

}  // namespace

SdlAudio::SdlAudio()
{
    PrepareSdl();
    initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!initialised) return;

    SDL_AudioSpec wanted{};
    wanted.freq = MIXER_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = BUFFER_SAMPLES;
    wanted.callback = &SdlAudio::Fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts if the card wants another format.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device != 0) SDL_PauseAudioDevice(device, 0);
}

SdlAudio::~SdlAudio()
{
    // Closing waits for a running callback, so the mixer is not pulled after this.
    if (device != 0) SDL_CloseAudioDevice(device);
    if (initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Fill(void* self, Uint8* stream, int length)
{
    static_cast<SdlAudio*>(self)->mixer.Mix(reinterpret_cast<int16_t*>(stream),
                                            static_cast<size_t>(length) / sizeof(int16_t));
}

SdlJoysticks::SdlJoysticks()
{
    PrepareSdl();
    initialised = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    // States are read by polling; queued joystick events would pile up unread.
    if (initialised) SDL_JoystickEventState(SDL_IGNORE);
}

SdlJoysticks::~SdlJoysticks()
{
    std::lock_guard<std::mutex> guard(mutex);
    for (SDL_Joystick*& joystick : sticks) {
        if (joystick) SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
    if (initialised) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void SdlJoysticks::Refresh()
{
    // The update also lets the drivers notice devices that came or went.
    SDL_JoystickUpdate();
    const int count = SDL_NumJoysticks();
    bool opened = false;
    for (int index = 0; index < 2; ++index) {
        const SDL_JoystickID wanted = index < count ? SDL_JoystickGetDeviceInstanceID(index) : -1;
        SDL_Joystick*& slot = sticks[index];
        if (slot && SDL_JoystickGetAttached(slot) && SDL_JoystickInstanceID(slot) == wanted)
            continue;
        // Open before closing: the same device may move from slot 1 to slot 0,
        // and SDL counts the opens of one device.
        SDL_Joystick* next = wanted >= 0 ? SDL_JoystickOpen(index) : nullptr;
        if (slot) SDL_JoystickClose(slot);
        slot = next;
        opened = opened || next;
    }
    // A joystick just opened holds its state only after one more update.
    if (opened) SDL_JoystickUpdate();
}

bool SdlJoysticks::GetPosition(int id, JoystickPosition& position)
{
    if (!initialised || id < 0 || id > 1) return false;
    std::lock_guard<std::mutex> guard(mutex);
    Refresh();
    SDL_Joystick* joystick = sticks[id];
    if (!joystick) return false;

    position.x = static_cast<uint32_t>(SDL_JoystickGetAxis(joystick, 0) + 32768);
    position.y = static_cast<uint32_t>(SDL_JoystickGetAxis(joystick, 1) + 32768);
    position.buttons = 0;
    for (int button = 0; button < 4; ++button)
        if (SDL_JoystickGetButton(joystick, button)) position.buttons |= 1u << button;
    return true;
}

}  // namespace platform::desktop

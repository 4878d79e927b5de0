// The sections of the scanline machine: memory images, CPU, PPU latches and
// scanline position, controllers, mapper registers, the frame buffer (rows
// outside the background window and the sprites' "behind" test read what an
// earlier frame left there) and the tone.
#include <algorithm>
#include <bit>

#include "core/machine.h"
#include "platform/surface.h"
#include "state/bytes.h"
#include "state/state.h"
#include "video/display.h"

namespace state::detail {

namespace {

// The frame buffer is copied out as it lies in memory; the file is little-endian.
static_assert(std::endian::native == std::endian::little);

// A pixel saved in one screen format, shown in another.
uint16_t ConvertPixel(uint16_t pixel, platform::PixelFormat from, platform::PixelFormat to)
{
    if (from == to) return pixel;
    const uint32_t rgb = platform::UnpackPixel(from, pixel);
    return platform::PackPixel(to, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
}

platform::PixelFormat ScreenFormat()
{
    return g_displayWindow ? g_displayWindow->screenFormat : platform::PixelFormat::Rgb565;
}

bool ValidFormat(uint8_t format) { return format <= uint8_t(platform::PixelFormat::Rgb555); }

bool IsFlag(int32_t value) { return value == 0 || value == 1; }

// Far above anything the minus and equals keys reach in play; a larger budget
// would make a scanline last minutes.
constexpr uint32_t MAX_STATE_BUDGET = 1000000;

bool Fail(std::string& error, const char* why)
{
    error = why;
    return false;
}

// --- the three memory images ---

template <uint8_t*& Image, size_t Size>
const uint8_t* ImageBlock(size_t& size)
{
    size = Size;
    return Image;
}

template <size_t Size>
bool CheckImage(const uint8_t*, size_t size, std::string& error)
{
    return size == Size || Fail(error, "wrong size");
}

template <uint8_t*& Image, size_t Size>
void LoadImage(const uint8_t* data, size_t, const RestoreOptions&)
{
    std::copy(data, data + Size, Image);
}

// --- CPU registers and the per-instruction fields that outlive an instruction ---

void SaveCpu(std::vector<uint8_t>& out)
{
    const CMachine& m = *g_machine;
    Put(out, g_regPC);
    Put(out, g_regS);
    Put(out, g_regP);
    Put(out, g_regY);
    Put(out, g_regX);
    Put(out, g_regA);
    Put(out, m.cycleCount);
    Put(out, m.cycleBudget.load(std::memory_order_relaxed));
    Put(out, m.readScratch);
    Put(out, m.dummyReadPending);
    Put(out, m.scrollToggle);
    Put(out, m.opcode);
    Put(out, m.effectiveAddress);
    Put(out, m.operand);
    Put(out, m.sum);
    Put(out, m.carryIn);
    Put(out, m.pointerAddress);
}

template <bool Apply>
bool ReadCpu(const uint8_t* data, size_t size, std::string* error, const RestoreOptions* options)
{
    Reader r(data, size);
    const auto pc = r.Get<uint16_t>();
    const auto s = r.Get<uint8_t>();
    const auto p = r.Get<uint8_t>();
    const auto y = r.Get<uint8_t>();
    const auto x = r.Get<uint8_t>();
    const auto a = r.Get<uint8_t>();
    const auto cycleCount = r.Get<uint32_t>();
    const auto budget = r.Get<uint32_t>();
    const auto readScratch = r.Get<uint8_t>();
    const auto dummyReadPending = r.Get<int32_t>();
    const auto scrollToggle = r.Get<int32_t>();
    const auto opcode = r.Get<uint8_t>();
    const auto effectiveAddress = r.Get<uint16_t>();
    const auto operand = r.Get<uint8_t>();
    const auto sum = r.Get<int32_t>();
    const auto carryIn = r.Get<int32_t>();
    const auto pointerAddress = r.Get<uint16_t>();
    if (!Apply) {
        if (!r.Done()) return Fail(*error, "wrong size");
        if (budget < MIN_CYCLE_BUDGET || budget > MAX_STATE_BUDGET) return Fail(*error, "cycle budget out of range");
        // Flags hold 0 or 1; another value would never toggle back.
        if (!IsFlag(dummyReadPending) || !IsFlag(scrollToggle)) return Fail(*error, "bad flag");
        return true;
    }
    g_regPC = pc;
    g_regS = s;
    g_regP = p;
    g_regY = y;
    g_regX = x;
    g_regA = a;
    CMachine& m = *g_machine;
    m.cycleCount = cycleCount;
    if (options->cycleBudget) m.cycleBudget.store(budget, std::memory_order_relaxed);
    m.readScratch = readScratch;
    m.dummyReadPending = dummyReadPending;
    m.scrollToggle = scrollToggle;
    m.opcode = opcode;
    m.effectiveAddress = effectiveAddress;
    m.operand = operand;
    m.sum = sum;
    m.carryIn = carryIn;
    m.pointerAddress = pointerAddress;
    return true;
}

// --- PPU latches and the scanline position ---

void SavePpu(std::vector<uint8_t>& out)
{
    Put(out, g_vramAddress);
    Put(out, g_scrollX);
    Put(out, g_scrollY);
    Put(out, g_mirrorXor);
    Put(out, uint8_t(ScreenFormat()));
    Put(out, g_backdropPixel);
    Put(out, g_scanline);
    Put(out, g_renderWindow);
}

template <bool Apply>
bool ReadPpu(const uint8_t* data, size_t size, std::string* error)
{
    Reader r(data, size);
    const auto vram = r.Get<uint16_t>();
    const auto scrollX = r.Get<int32_t>();
    const auto scrollY = r.Get<int32_t>();
    const auto mirrorXor = r.Get<uint16_t>();
    const auto format = r.Get<uint8_t>();
    const auto backdrop = r.Get<uint16_t>();
    const auto scanline = r.Get<int32_t>();
    const auto renderWindow = r.Get<int32_t>();
    if (!Apply) {
        // The renderers index memory with these: only values the machine can make.
        if (!r.Done()) return Fail(*error, "wrong size");
        if (vram > 0x3FFF) return Fail(*error, "VRAM address out of range");
        if (scrollX < 0 || scrollX > 255 || scrollY < -16 || scrollY > 239) return Fail(*error, "scroll out of range");
        if (mirrorXor != 0 && mirrorXor != 0x400 && mirrorXor != 0x800) return Fail(*error, "bad mirroring");
        if (!ValidFormat(format)) return Fail(*error, "unknown pixel format");
        if (scanline < 0 || scanline >= SCANLINES_PER_FRAME) return Fail(*error, "scanline out of range");
        if (renderWindow != 0 && renderWindow != 1) return Fail(*error, "bad window flag");
        return true;
    }
    g_vramAddress = vram;
    g_scrollX = scrollX;
    g_scrollY = scrollY;
    g_mirrorXor = mirrorXor;
    g_backdropPixel = ConvertPixel(backdrop, platform::PixelFormat(format), ScreenFormat());
    g_scanline = scanline;
    g_renderWindow = renderWindow;
    return true;
}

// --- controllers: the shift masks, and the words of the buttons held ---

void SavePads(std::vector<uint8_t>& out)
{
    Put(out, g_joypadBit1);
    Put(out, g_joypadBit2);
    CDisplayWindow* display = g_displayWindow;
    Put(out, display ? display->padState1.load(std::memory_order_relaxed) : 0u);
    Put(out, display ? display->padState2.load(std::memory_order_relaxed) : 0u);
}

bool ValidMask(uint32_t bit) { return bit == 0 || (bit < 0x1000000 && (bit & (bit - 1)) == 0); }

template <bool Apply>
bool ReadPads(const uint8_t* data, size_t size, std::string* error, const RestoreOptions* options)
{
    Reader r(data, size);
    const auto bit1 = r.Get<uint32_t>();
    const auto bit2 = r.Get<uint32_t>();
    const auto pad1 = r.Get<uint32_t>();
    const auto pad2 = r.Get<uint32_t>();
    if (!Apply) {
        if (!r.Done()) return Fail(*error, "wrong size");
        if (!ValidMask(bit1) || !ValidMask(bit2)) return Fail(*error, "bad controller mask");
        return true;
    }
    g_joypadBit1 = bit1;
    g_joypadBit2 = bit2;
    if (options->pads && g_displayWindow) {
        g_displayWindow->padState1.store(pad1, std::memory_order_relaxed);
        g_displayWindow->padState2.store(pad2, std::memory_order_relaxed);
    }
    return true;
}

// --- mapper registers (the banks themselves are in the memory images) ---

void SaveMapper(std::vector<uint8_t>& out)
{
    const CMachine& m = *g_machine;
    PutBytes(out, m.mmc1Registers, sizeof m.mmc1Registers);
    Put(out, m.mmc1ShiftCount);
    Put(out, m.mmc1ShiftValue);
    Put(out, m.mmc1RegisterIndex);
    Put(out, m.mmc3BankSelect);
    Put(out, m.mmc3PrgMode);
    Put(out, m.mmc3ChrBase);
    Put(out, m.mmc3IrqCounter);
    Put(out, m.mmc3IrqLatch);
    Put(out, m.mmc3IrqEnabled);
}

template <bool Apply>
bool ReadMapper(const uint8_t* data, size_t size, std::string* error)
{
    Reader r(data, size);
    uint8_t mmc1[4] = {};
    r.GetBytes(mmc1, sizeof mmc1);
    const auto shiftCount = r.Get<uint8_t>();
    const auto shiftValue = r.Get<uint8_t>();
    const auto registerIndex = r.Get<uint8_t>();
    const auto bankSelect = r.Get<uint8_t>();
    const auto prgMode = r.Get<uint8_t>();
    const auto chrBase = r.Get<uint16_t>();
    const auto irqCounter = r.Get<uint8_t>();
    const auto irqLatch = r.Get<uint8_t>();
    const auto irqEnabled = r.Get<int32_t>();
    if (!Apply) {
        if (!r.Done()) return Fail(*error, "wrong size");
        if (shiftCount > 4 || registerIndex > 3 || bankSelect > 7) return Fail(*error, "register out of range");
        if ((prgMode != 0 && prgMode != 0x40) || (chrBase != 0 && chrBase != 0x1000))
            return Fail(*error, "bad bank mode");
        if (!IsFlag(irqEnabled)) return Fail(*error, "bad flag");
        return true;
    }
    CMachine& m = *g_machine;
    std::copy(mmc1, mmc1 + 4, m.mmc1Registers);
    m.mmc1ShiftCount = shiftCount;
    m.mmc1ShiftValue = shiftValue;
    m.mmc1RegisterIndex = registerIndex;
    m.mmc3BankSelect = bankSelect;
    m.mmc3PrgMode = prgMode;
    m.mmc3ChrBase = chrBase;
    m.mmc3IrqCounter = irqCounter;
    m.mmc3IrqLatch = irqLatch;
    m.mmc3IrqEnabled = irqEnabled;
    return true;
}

// --- the frame buffer (the 240 rows of 272 pixels) ---

int FrameRows() { return g_displayWindow && g_displayWindow->surfaceBits ? FRAME_HEIGHT : 0; }

void SaveFrame(std::vector<uint8_t>& out)
{
    const int rows = FrameRows();
    const int pitch = rows ? g_displayWindow->pitchPixels : 0;
    Put(out, uint8_t(ScreenFormat()));
    Put(out, uint16_t(pitch));
    Put(out, uint16_t(rows));
}

// The pixels follow as they lie in memory.
const uint8_t* FrameBlock(size_t& size)
{
    const int rows = FrameRows();
    size = rows ? size_t(g_displayWindow->pitchPixels) * rows * 2 : 0;
    return rows ? reinterpret_cast<const uint8_t*>(g_displayWindow->surfaceBits) : nullptr;
}

template <bool Apply>
bool ReadFrame(const uint8_t* data, size_t size, std::string* error)
{
    Reader r(data, size);
    const auto format = r.Get<uint8_t>();
    const auto pitch = r.Get<uint16_t>();
    const auto rows = r.Get<uint16_t>();
    const uint8_t* pixels = r.Skip(size_t(pitch) * rows * 2);
    if (!Apply) {
        if (!r.Done()) return Fail(*error, "wrong size");
        if (!ValidFormat(format)) return Fail(*error, "unknown pixel format");
        // A state taken without a picture restores into any display.
        if (rows != 0 && FrameRows() != 0 && (rows != FRAME_HEIGHT || pitch != g_displayWindow->pitchPixels))
            return Fail(*error, "frame of another size");
        return true;
    }
    if (rows == 0 || FrameRows() == 0) return true;
    uint16_t* target = g_displayWindow->surfaceBits;
    const auto from = platform::PixelFormat(format);
    const platform::PixelFormat to = ScreenFormat();
    const size_t count = size_t(pitch) * rows;
    if (from == to) {
        for (size_t i = 0; i < count; ++i) target[i] = uint16_t(pixels[2 * i] | pixels[2 * i + 1] << 8);
    } else {
        for (size_t i = 0; i < count; ++i)
            target[i] = ConvertPixel(uint16_t(pixels[2 * i] | pixels[2 * i + 1] << 8), from, to);
    }
    return true;
}

// --- the tone: the rate and volume of the three buffers (the rate keeps its
// old value when a period is refused, so it is not a function of the registers) ---

platform::ToneBuffer* ToneBufferAt(int i)
{
    CDisplayWindow* display = g_displayWindow;
    if (!display) return nullptr;
    platform::ToneBuffer* const buffers[] = {display->triangleBuffer, display->square1Buffer,
                                             display->square2Buffer};
    return buffers[i];
}

constexpr int TONE_BUFFERS = 3;

void SaveTone(std::vector<uint8_t>& out)
{
    for (int i = 0; i < TONE_BUFFERS; ++i) {
        platform::ToneBuffer* buffer = ToneBufferAt(i);
        Put(out, uint8_t(buffer != nullptr));
        Put(out, buffer ? buffer->Frequency() : 0u);
        Put(out, buffer ? buffer->Volume() : platform::VOLUME_SILENT);
    }
}

template <bool Apply>
bool ReadTone(const uint8_t* data, size_t size, std::string* error)
{
    Reader r(data, size);
    for (int i = 0; i < TONE_BUFFERS; ++i) {
        const bool present = r.Get<uint8_t>() != 0;
        const auto frequency = r.Get<uint32_t>();
        const auto volume = r.Get<int32_t>();
        if (!Apply) {
            if (present && (frequency < platform::MIN_TONE_RATE || frequency > platform::MAX_TONE_RATE ||
                            volume < platform::VOLUME_SILENT || volume > platform::VOLUME_FULL))
                return Fail(*error, "tone out of range");
            continue;
        }
        platform::ToneBuffer* buffer = ToneBufferAt(i);
        if (!present || !buffer) continue;
        buffer->SetFrequency(frequency);
        buffer->SetVolume(volume);
    }
    return Apply || r.Done() || Fail(*error, "wrong size");
}

// Adapters from the Read* pairs to the check/load signatures.
template <bool (*Read)(const uint8_t*, size_t, std::string*)>
bool Check(const uint8_t* data, size_t size, std::string& error)
{
    return Read(data, size, &error);
}
template <bool (*Read)(const uint8_t*, size_t, std::string*)>
void Load(const uint8_t* data, size_t size, const RestoreOptions&)
{
    Read(data, size, nullptr);
}
template <bool (*Read)(const uint8_t*, size_t, std::string*, const RestoreOptions*)>
bool CheckWithOptions(const uint8_t* data, size_t size, std::string& error)
{
    return Read(data, size, &error, nullptr);
}
template <bool (*Read)(const uint8_t*, size_t, std::string*, const RestoreOptions*)>
void LoadWithOptions(const uint8_t* data, size_t size, const RestoreOptions& options)
{
    Read(data, size, nullptr, &options);
}

Section Make(const char (&tag)[5], void (*save)(std::vector<uint8_t>&),
             bool (*check)(const uint8_t*, size_t, std::string&),
             void (*load)(const uint8_t*, size_t, const RestoreOptions&),
             const uint8_t* (*block)(size_t&) = nullptr)
{
    Section section;
    section.tag = Tag(tag);
    section.save = save;
    section.block = block;
    section.check = check;
    section.load = load;
    return section;
}

}  // namespace

Section SoundSection();

std::vector<Section> MachineSections()
{
    return {
        Make("CPU ", SaveCpu, CheckWithOptions<ReadCpu<false>>, LoadWithOptions<ReadCpu<true>>),
        Make("PPU ", SavePpu, Check<ReadPpu<false>>, Load<ReadPpu<true>>),
        Make("PADS", SavePads, CheckWithOptions<ReadPads<false>>, LoadWithOptions<ReadPads<true>>),
        Make("MAPR", SaveMapper, Check<ReadMapper<false>>, Load<ReadMapper<true>>),
        Make("CMEM", nullptr, CheckImage<CPU_MEMORY_SIZE>, LoadImage<g_cpuMemory, CPU_MEMORY_SIZE>,
             ImageBlock<g_cpuMemory, CPU_MEMORY_SIZE>),
        Make("PMEM", nullptr, CheckImage<PPU_MEMORY_SIZE>, LoadImage<g_ppuMemory, PPU_MEMORY_SIZE>,
             ImageBlock<g_ppuMemory, PPU_MEMORY_SIZE>),
        Make("SPRM", nullptr, CheckImage<SPRITE_RAM_SIZE>, LoadImage<g_spriteRam, SPRITE_RAM_SIZE>,
             ImageBlock<g_spriteRam, SPRITE_RAM_SIZE>),
        Make("FRAM", SaveFrame, Check<ReadFrame<false>>, Load<ReadFrame<true>>, FrameBlock),
        Make("TONE", SaveTone, Check<ReadTone<false>>, Load<ReadTone<true>>),
        SoundSection(),
    };
}

}  // namespace state::detail

// Save states: the whole console as one block of bytes, and back.
//
// A state is a fixed header followed by tagged, length-prefixed sections, so
// each unit of the machine writes its own part and a later unit (the sound
// unit, another machine) adds a section without touching the others:
//
//   offset  size  field
//        0     8  magic "TARVELST"
//        8     4  format version (STATE_FORMAT_VERSION)
//       12     4  machine kind (MachineKind)
//       16     8  cartridge hash (CartridgeHash)
//       24     4  length of the sections that follow, in bytes
//       28     4  CRC-32 of bytes 0-27 and of the sections
//       32     -  sections: tag (4 bytes), payload length (4), payload
//
// Numbers are little-endian. The same bytes are the state file on disk.
//
// Threads: Capture and Restore touch the machine, so they may be called only
// by the thread that owns it: the UI thread while the machine is stopped
// (g_runControl.SetRunState(0), or inside a CMachinePause), or the emulation
// thread at a frame boundary (IFramePacer::FrameWrapped). The section table is
// filled at start-up, before the first capture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace state {

constexpr uint32_t STATE_FORMAT_VERSION = 1;
constexpr size_t STATE_HEADER_SIZE = 32;
constexpr char STATE_MAGIC[8] = {'T', 'A', 'R', 'V', 'E', 'L', 'S', 'T'};

// Which machine a state is of; a state restores only into the same kind.
enum class MachineKind : uint32_t {
    Scanline = 0,  // the scanline machine of core/ and video/
    Accurate = 1,  // the cycle-accurate machine
};
// The kind now emulated; whoever switches machines sets it (owning the machine).
MachineKind CurrentMachineKind();
void SetCurrentMachineKind(MachineKind kind);

// Builds a section tag from four characters: Tag("CPU ").
constexpr uint32_t Tag(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) | uint32_t(uint8_t(name[1])) << 8 |
           uint32_t(uint8_t(name[2])) << 16 | uint32_t(uint8_t(name[3])) << 24;
}

// What a restore takes over besides the machine itself.
struct RestoreOptions {
    // The controller words padState1/padState2 (the buttons held). The runner
    // wants them; the desktop program keeps the keys the player holds now.
    bool pads = false;
    // The cycle budget per scanline (keys minus and equals).
    bool cycleBudget = true;
    // Shows the restored picture (CDisplayWindow::Present).
    bool present = true;
    // Verifies the checksum. Only a holder of bytes it captured itself (the
    // rewind ring) may skip it.
    bool verifyChecksum = true;
};

// Why a state was refused (or Ok).
enum class Status {
    Ok,
    NoFile,           // no state file there
    CannotRead,
    CannotWrite,
    NoCartridge,      // nothing to save or restore into
    NotAState,        // wrong magic
    LaterVersion,     // written by a later format
    OtherMachine,     // a state of the other machine
    OtherCartridge,   // a state of another cartridge
    Truncated,        // shorter than its header says
    Damaged,          // checksum, section layout or a value out of range
    Empty,            // a history holds no such state
};

struct Result {
    Status status = Status::Ok;
    std::string message;  // one line, no path; empty when Ok
    explicit operator bool() const { return status == Status::Ok; }
};

// One section of the state. `check` must refuse anything `load` cannot take;
// `load` runs only once every section of the state has passed its check, so a
// refused state changes nothing.
struct Section {
    uint32_t tag = 0;
    uint32_t machines = 1u << uint32_t(MachineKind::Scanline);  // mask of MachineKind bits
    // A state without a required section is refused; for one that is not,
    // `absent` (if set) runs instead of `load` (e.g. a state older than the unit).
    bool required = true;
    void (*save)(std::vector<uint8_t>& out) = nullptr;  // appends the payload
    // A payload that ends in a block of memory copied as it lies (a memory
    // image, the picture): `save`, if set, appends what comes before it, and
    // `block` says where the block is now and how long (null: none). The
    // history compares such a block where it lies instead of copying it.
    const uint8_t* (*block)(size_t& size) = nullptr;
    bool (*check)(const uint8_t* data, size_t size, std::string& error) = nullptr;
    void (*load)(const uint8_t* data, size_t size, const RestoreOptions& options) = nullptr;
    void (*absent)() = nullptr;
};

// Adds a section (start-up only). A tag already present is replaced.
void RegisterSection(const Section& section);
// Takes a section out again (tests, and a unit that is switched off).
void UnregisterSection(uint32_t tag);

// A 64-bit hash of the loaded cartridge: its PRG and CHR banks, mapper,
// mirroring and bank counts. Names the state files; 0 without a cartridge.
uint64_t CartridgeHash();

// The machine as it is now into `out` (replaced; its capacity is reused).
// Without `checksum` the checksum field is left 0: for bytes that never leave
// the process (the history), restored with verifyChecksum off.
Result Capture(std::vector<uint8_t>& out, bool checksum = true);

// The machine now as the bytes Capture(out, false) would give, in pieces: the
// header and the sections' own bytes in `own`, the sections' memory blocks
// where they lie. Valid until the machine runs on or `own` changes.
struct Piece {
    const uint8_t* data;
    size_t size;
};
Result CapturePieces(std::vector<uint8_t>& own, std::vector<Piece>& pieces);

// Checks every byte of a state first (magic, version, machine, cartridge,
// length, checksum, each section), then restores it. Refused: nothing changes.
Result Restore(const uint8_t* data, size_t size, const RestoreOptions& options = {});
// How many restores have changed the machine since the program started
// (the owner of the machine reads it).
uint64_t RestoreCount();
inline Result Restore(const std::vector<uint8_t>& bytes, const RestoreOptions& options = {})
{
    return Restore(bytes.data(), bytes.size(), options);
}

// CRC-32 (the zlib polynomial) of `size` bytes, continuing from `crc`.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace state

// The breakpoint list and the flag maps the frame loop's debug slice tests:
// one byte per CPU address and one per PPU address, rebuilt whenever the list
// changes (only while the UI thread owns the machine).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class BreakKind : uint8_t {
    Execute,   // before the instruction at the address runs
    Read,      // after an instruction read the address through the bus
    Write,     // after an instruction stored to it
    PpuRead,   // after a read of $2007 read this PPU address
    PpuWrite,  // after a write of $2007 stored to it
};

// "exec", "read", "write", "ppu read", "ppu write".
const char* BreakKindName(BreakKind kind);

struct Breakpoint {
    int id = 0;
    BreakKind kind = BreakKind::Execute;
    uint16_t first = 0;
    uint16_t last = 0;  // inclusive; equal to first for one address
    bool enabled = true;
    uint32_t hits = 0;
};

class CBreakpointList {
public:
    static constexpr uint8_t CPU_EXECUTE = 0x01;
    static constexpr uint8_t CPU_READ = 0x02;
    static constexpr uint8_t CPU_WRITE = 0x04;
    static constexpr uint8_t PPU_READ = 0x01;
    static constexpr uint8_t PPU_WRITE = 0x02;
    static constexpr int PPU_ADDRESSES = 0x4000;

    CBreakpointList();

    // Returns the new breakpoint's id; PPU ranges are taken to 14 bits.
    int Add(BreakKind kind, uint16_t first, uint16_t last);
    bool Remove(int id);
    bool SetEnabled(int id, bool enabled);
    void Clear();
    const std::vector<Breakpoint>& All() const { return list; }
    Breakpoint* Find(int id);

    // The first enabled breakpoint of `kind` covering `address`, or null.
    Breakpoint* Match(BreakKind kind, uint16_t address);

    // Any enabled breakpoint of the kinds the slice tests before and after
    // an instruction.
    bool AnyExecute() const { return anyExecute; }
    bool AnyAccess() const { return anyAccess; }
    bool AnyPpu() const { return anyPpu; }
    bool Any() const { return anyExecute || anyAccess || anyPpu; }

    uint8_t CpuFlags(uint16_t address) const { return cpuFlags[address]; }
    // All 64 K CPU flags, indexed by address.
    const uint8_t* CpuFlagTable() const { return cpuFlags.data(); }
    uint8_t PpuFlags(uint16_t address) const { return ppuFlags[address & 0x3FFF]; }
    // All 16 K PPU flags, indexed by the 14-bit address.
    const uint8_t* PpuFlagTable() const { return ppuFlags.data(); }

private:
    void Rebuild();
    bool Covers(const Breakpoint& b, uint16_t address) const;

    std::vector<Breakpoint> list;
    int nextId = 1;
    std::vector<uint8_t> cpuFlags;
    std::vector<uint8_t> ppuFlags;
    bool anyExecute = false;
    bool anyAccess = false;
    bool anyPpu = false;
};

// Cartridge boards (mappers 0-4) as the hardware behaves: banks are pointers
// into the PRG and CHR images, so a read is one lookup.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace accurate {

enum class Mirroring { Horizontal, Vertical, SingleLow, SingleHigh, FourScreen };

// The MMC3's interrupt rule. The newer chips raise the line whenever a clock
// leaves the counter at 0; the older ones not when it reloads 0 over 0 (only
// the clock after a $C001 reload raises it then).
enum class Mmc3Chip : uint8_t { Newer, Older };

struct CartridgeImage {
    std::vector<uint8_t> prg;
    std::vector<uint8_t> chr;  // empty: 8 KB of CHR RAM
    int mapper = 0;
    Mmc3Chip mmc3Chip = Mmc3Chip::Newer;  // mapper 4 only
    Mirroring mirroring = Mirroring::Horizontal;
    bool battery = false;
};

class Board {
public:
    explicit Board(const CartridgeImage& image);
    virtual ~Board() = default;

    uint8_t ReadPrg(uint16_t address) const  // $8000-$FFFF
    {
        return prgBank[(address >> 13) & 3][address & 0x1FFF];
    }
    // Where the bytes of $8000-$FFFF from `address` on stand, to the end of its 2 KB.
    const uint8_t* PrgPage(uint16_t address) const { return &prgBank[(address >> 13) & 3][address & 0x1800]; }
    uint8_t ReadChr(uint16_t address) const { return chrBank[address >> 10][address & 0x3FF]; }
    void WriteChr(uint16_t address, uint8_t value)
    {
        if (chrWritable) chrBank[address >> 10][address & 0x3FF] = value;
    }
    // $2000-$3EFF to an offset into the 4 KB of name-table memory.
    uint16_t NametableOffset(uint16_t address) const
    {
        return static_cast<uint16_t>(ntPage[(address >> 10) & 3] | (address & 0x3FF));
    }

    // $8000-$FFFF; `cycle` is the CPU cycle of the write.
    virtual void WriteRegister(uint16_t address, uint8_t value, uint64_t cycle) = 0;
    // The PPU addresses the fetches and $2006/$2007 put on the bus (when
    // watchesPpuBus), at least every one whose A12 differs from a12.
    virtual void PpuAddress(uint16_t, uint64_t) {}
    bool IrqLine() const { return irq; }
    // How many dots of fetches can surely pass without raising the interrupt
    // line (when watchesPpuBus): the console lets the picture unit lag that far.
    virtual int QuietDots() const { return 1 << 30; }
    virtual void Reset() {}

    // Save states: the registers, RAM and CHR RAM; Load takes exactly what Save gave.
    void Save(std::vector<uint8_t>& out) const;
    void Load(const uint8_t* data);

    bool watchesPpuBus = false;
    // PPU A12 as the board last saw it: the picture unit tells the board
    // only of the addresses that change it, and PpuAddress leaves it as the
    // address has it.
    bool a12 = false;
    bool irq = false;  // the board's interrupt line
    std::vector<uint8_t> prgRam = std::vector<uint8_t>(0x2000, 0);

protected:
    // The mapper's own registers, a fixed number of bytes per board.
    virtual std::vector<uint8_t> Registers() const { return {}; }
    virtual void SetRegisters(const uint8_t*) {}

    void SetPrg8(int slot, int bank);
    void SetPrg16(int slot, int bank) { SetPrg8(slot * 2, bank * 2); SetPrg8(slot * 2 + 1, bank * 2 + 1); }
    void SetChr1(int slot, int bank);
    void SetChr4(int slot, int bank);
    void SetChr8(int bank);
    void SetMirroring(Mirroring m);

    std::vector<uint8_t> prg;
    std::vector<uint8_t> chr;
    bool chrWritable = false;

private:
    const uint8_t* prgBank[4] = {};
    uint8_t* chrBank[8] = {};
    uint16_t ntPage[4] = {};
};

// Null for a mapper outside 0-4.
std::unique_ptr<Board> MakeBoard(const CartridgeImage& image);

}  // namespace accurate

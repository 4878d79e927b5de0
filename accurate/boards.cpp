#include "accurate/boards.h"

#include <algorithm>

namespace accurate {

Board::Board(const CartridgeImage& image) : prg(image.prg), chr(image.chr)
{
    if (prg.empty()) prg.assign(0x4000, 0xFF);
    if (chr.empty()) {
        chr.assign(0x2000, 0);
        chrWritable = true;
    }
    SetPrg16(0, 0);
    SetPrg16(1, -1);
    SetChr8(0);
    SetMirroring(image.mirroring);
}

void Board::SetPrg8(int slot, int bank)
{
    const int count = static_cast<int>(prg.size() / 0x2000);
    if (count == 0) return;
    bank = ((bank % count) + count) % count;
    prgBank[slot] = prg.data() + bank * 0x2000;
}

void Board::SetChr1(int slot, int bank)
{
    const int count = static_cast<int>(chr.size() / 0x400);
    bank = ((bank % count) + count) % count;
    chrBank[slot] = chr.data() + bank * 0x400;
}

void Board::SetChr4(int slot, int bank)
{
    for (int i = 0; i < 4; ++i) SetChr1(slot * 4 + i, bank * 4 + i);
}

void Board::SetChr8(int bank)
{
    for (int i = 0; i < 8; ++i) SetChr1(i, bank * 8 + i);
}

void Board::SetMirroring(Mirroring m)
{
    static constexpr uint16_t pages[5][4] = {
        {0, 0, 0x400, 0x400}, {0, 0x400, 0, 0x400}, {0, 0, 0, 0}, {0x400, 0x400, 0x400, 0x400},
        {0, 0x400, 0x800, 0xC00}};
    for (int i = 0; i < 4; ++i) ntPage[i] = pages[static_cast<int>(m)][i];
}

void Board::Save(std::vector<uint8_t>& out) const
{
    const std::vector<uint8_t> registers = Registers();
    out.insert(out.end(), registers.begin(), registers.end());
    out.insert(out.end(), prgRam.begin(), prgRam.end());
    if (chrWritable) out.insert(out.end(), chr.begin(), chr.end());
}

void Board::Load(const uint8_t* data)
{
    const size_t count = Registers().size();
    SetRegisters(data);
    data += count;
    std::copy(data, data + prgRam.size(), prgRam.begin());
    data += prgRam.size();
    if (chrWritable) std::copy(data, data + chr.size(), chr.begin());
}

namespace {

class Nrom : public Board {
public:
    using Board::Board;
    void WriteRegister(uint16_t, uint8_t, uint64_t) override {}
};

// MMC1: five serial writes load a register; a write on the cycle right after
// another (the second write of a read-modify-write) is ignored.
class Mmc1 : public Board {
public:
    explicit Mmc1(const CartridgeImage& image) : Board(image) { Reset(); }

    void Reset() override
    {
        shift = 0;
        count = 0;
        control = 0x0C;
        Apply();
    }

    void WriteRegister(uint16_t address, uint8_t value, uint64_t cycle) override
    {
        const bool consecutive = cycle == lastWrite + 1;
        lastWrite = cycle;
        if (consecutive) return;
        if (value & 0x80) {
            shift = 0;
            count = 0;
            control |= 0x0C;
            Apply();
            return;
        }
        shift = static_cast<uint8_t>(shift | (value & 1) << count);
        if (++count < 5) return;
        switch ((address >> 13) & 3) {
        case 0: control = shift; break;
        case 1: chr0 = shift; break;
        case 2: chr1 = shift; break;
        default: prgReg = shift; break;
        }
        shift = 0;
        count = 0;
        Apply();
    }

private:
    std::vector<uint8_t> Registers() const override
    {
        std::vector<uint8_t> r = {shift, count, control, chr0, chr1, prgReg};
        for (int i = 0; i < 8; ++i) r.push_back(static_cast<uint8_t>(lastWrite >> (8 * i)));
        return r;
    }
    void SetRegisters(const uint8_t* r) override
    {
        shift = r[0], count = r[1], control = r[2], chr0 = r[3], chr1 = r[4], prgReg = r[5];
        lastWrite = 0;
        for (int i = 0; i < 8; ++i) lastWrite |= uint64_t(r[6 + i]) << (8 * i);
        Apply();
    }

    void Apply()
    {
        static constexpr Mirroring modes[4] = {Mirroring::SingleLow, Mirroring::SingleHigh, Mirroring::Vertical,
                                               Mirroring::Horizontal};
        SetMirroring(modes[control & 3]);
        if (control & 0x10) {
            SetChr4(0, chr0);
            SetChr4(1, chr1);
        } else {
            SetChr4(0, chr0 & 0x1E);
            SetChr4(1, (chr0 & 0x1E) | 1);
        }
        // 512 KB boards take PRG A18 from the CHR register.
        const int outer = prg.size() > 0x40000 ? (chr0 & 0x10) : 0;
        const int bank = prgReg & 0x0F;
        switch ((control >> 2) & 3) {
        case 0: case 1:
            SetPrg16(0, outer | (bank & 0x0E));
            SetPrg16(1, outer | (bank & 0x0E) | 1);
            break;
        case 2:
            SetPrg16(0, outer);
            SetPrg16(1, outer | bank);
            break;
        default:
            SetPrg16(0, outer | bank);
            SetPrg16(1, outer | 0x0F);
            break;
        }
    }

    uint8_t shift = 0, count = 0, control = 0x0C, chr0 = 0, chr1 = 0, prgReg = 0;
    uint64_t lastWrite = ~0ull - 1;
};

// One latch: UNROM's PRG bank at $8000, CNROM's CHR bank.
class Latch : public Board {
public:
    Latch(const CartridgeImage& image, bool chrLatch) : Board(image), chrLatch(chrLatch) {}
    void WriteRegister(uint16_t, uint8_t value, uint64_t) override
    {
        latch = value;
        Apply();
    }

private:
    void Apply()
    {
        if (chrLatch) SetChr8(latch);
        else SetPrg16(0, latch);
    }
    std::vector<uint8_t> Registers() const override { return {latch}; }
    void SetRegisters(const uint8_t* r) override
    {
        latch = r[0];
        Apply();
    }

    const bool chrLatch;
    uint8_t latch = 0;
};

// MMC3: the scanline counter counts rises of PPU A12 that follow a long
// enough low period (the board's filter), as the fetches make them.
class Mmc3 : public Board {
public:
    explicit Mmc3(const CartridgeImage& image)
        : Board(image), older(image.mmc3Chip == Mmc3Chip::Older), fourScreen(image.mirroring == Mirroring::FourScreen)
    {
        watchesPpuBus = true;
        Reset();
    }

    void Reset() override
    {
        bankSelect = 0;
        for (int i = 0; i < 8; ++i) banks[i] = 0;
        banks[6] = 0;
        banks[7] = 1;
        irqEnabled = irq = reload = false;
        counter = latch = 0;
        Apply();
    }

    void WriteRegister(uint16_t address, uint8_t value, uint64_t) override
    {
        switch (address & 0xE001) {
        case 0x8000: bankSelect = value; break;
        case 0x8001: banks[bankSelect & 7] = value; break;
        case 0xA000:
            if (!fourScreen) SetMirroring(value & 1 ? Mirroring::Horizontal : Mirroring::Vertical);
            break;
        case 0xC000: latch = value; break;
        case 0xC001: counter = 0; reload = true; break;
        case 0xE000: irqEnabled = false; irq = false; break;
        case 0xE001: irqEnabled = true; break;
        default: break;
        }
        Apply();
    }

    void PpuAddress(uint16_t address, uint64_t dot) override
    {
        const bool high = address & 0x1000;
        if (high && !a12) {
            if (dot - lowSince >= 10) Clock();
        } else if (!high && a12) {
            lowSince = dot;
        }
        a12 = high;
    }

    // A counting rise needs ten dots of A12 low after the previous one, so
    // the n-th rise from now, the first that can raise the line, is at least
    // 10 * (n - 1) dots away.
    int QuietDots() const override
    {
        if (!irqEnabled || irq) return 1 << 30;
        const int clocks = (reload || counter == 0) ? (latch == 0 ? 1 : latch + 1) : counter;
        return 10 * (clocks - 1);
    }

private:
    std::vector<uint8_t> Registers() const override
    {
        std::vector<uint8_t> r = {bankSelect, counter, latch, irqEnabled, irq, reload, a12};
        for (uint8_t bank : banks) r.push_back(bank);
        for (int i = 0; i < 8; ++i) r.push_back(static_cast<uint8_t>(lowSince >> (8 * i)));
        r.push_back(older);
        return r;
    }
    void SetRegisters(const uint8_t* r) override
    {
        bankSelect = r[0], counter = r[1], latch = r[2];
        irqEnabled = r[3], irq = r[4], reload = r[5], a12 = r[6];
        std::copy(r + 7, r + 15, banks);
        lowSince = 0;
        for (int i = 0; i < 8; ++i) lowSince |= uint64_t(r[15 + i]) << (8 * i);
        // The state's chip: a loaded state goes on as it was saved.
        older = r[23] != 0;
        Apply();
    }

    bool older;  // Mmc3Chip::Older
    void Clock()
    {
        const uint8_t before = counter;
        const bool forced = reload;
        if (counter == 0 || reload) {
            counter = latch;
        } else {
            --counter;
        }
        reload = false;
        if (counter == 0 && irqEnabled && (!older || before != 0 || forced)) irq = true;
    }

    void Apply()
    {
        const int last = static_cast<int>(prg.size() / 0x2000) - 1;
        if (bankSelect & 0x40) {
            SetPrg8(0, last - 1);
            SetPrg8(2, banks[6]);
        } else {
            SetPrg8(0, banks[6]);
            SetPrg8(2, last - 1);
        }
        SetPrg8(1, banks[7]);
        SetPrg8(3, last);
        const int flip = (bankSelect & 0x80) ? 4 : 0;
        SetChr1(0 ^ flip, banks[0] & 0xFE);
        SetChr1(1 ^ flip, banks[0] | 1);
        SetChr1(2 ^ flip, banks[1] & 0xFE);
        SetChr1(3 ^ flip, banks[1] | 1);
        SetChr1(4 ^ flip, banks[2]);
        SetChr1(5 ^ flip, banks[3]);
        SetChr1(6 ^ flip, banks[4]);
        SetChr1(7 ^ flip, banks[5]);
    }

    const bool fourScreen;
    uint8_t bankSelect = 0;
    uint8_t banks[8] = {};
    uint8_t counter = 0, latch = 0;
    bool irqEnabled = false, reload = false;
    uint64_t lowSince = 0;
};

}  // namespace

std::unique_ptr<Board> MakeBoard(const CartridgeImage& image)
{
    switch (image.mapper) {
    case 0: return std::make_unique<Nrom>(image);
    case 1: return std::make_unique<Mmc1>(image);
    case 2: return std::make_unique<Latch>(image, false);
    case 3: return std::make_unique<Latch>(image, true);
    case 4: return std::make_unique<Mmc3>(image);
    default: return nullptr;
    }
}

}  // namespace accurate

// The skin atlas: title bars, glyph pieces, section captions, the console
// pictures and the CPU register panel, each at the rectangle the main window
// and the register viewer copy from.
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "tools/artgen/artgen.h"

namespace artgen {

namespace {

constexpr int kAtlasW = 630, kAtlasH = 400;
constexpr int kActiveDy = 24;  // the active look of a title piece lies this far below

const QColor kRed(255, 0, 0);
const QColor kBevelLight(176, 176, 191);  // the button bevel's colours
const QColor kBevelDark(80, 80, 95);

struct Look {
    QColor line, logoTop, logoBottom, box, glyph;
};
const Look kInactive = {QColor(84, 0, 0), QColor(150, 40, 40), QColor(100, 10, 10), QColor(110, 0, 0),
                        QColor(150, 40, 40)};
const Look kActive = {QColor(176, 0, 0), QColor(255, 170, 150), QColor(235, 0, 0), QColor(224, 0, 0),
                      QColor(255, 110, 100)};

// Rows of the title bar's horizontal lines, symmetric about the middle row.
const int kLineRows[] = {2, 5, 8, 11, 14, 17, 20};

// A run of lines from x0 up to x1, closed off by an upright at each end.
void Lines(QPainter& p, int x0, int x1, int y, const Look& look)
{
    for (int row : kLineRows) p.fillRect(x0, y + row, x1 - x0, 1, look.line);
    const int first = kLineRows[0], span = kLineRows[std::size(kLineRows) - 1] - first + 1;
    p.fillRect(x0, y + first, 1, span, look.line);
    p.fillRect(x1 - 1, y + first, 1, span, look.line);
}

// A title piece: lines across, interrupted by the logo in the middle.
void TitlePiece(QImage& atlas, int x, int y, int w, const Look& look)
{
    const double letterW = 11, letterH = 15, gap = 4;
    const int wordW = static_cast<int>(6 * letterW + 5 * gap);
    const int logoX = x + (w - wordW) / 2;
    const int logoY = y + 4;
    const int plate = 10;  // black space each side of the logo

    QPainter p(&atlas);
    Lines(p, x + 3, logoX - plate, y, look);
    Lines(p, logoX + wordW + plate, x + w, y, look);

    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath word = BlockWord("TARVEL", 3, letterW, letterH, gap).translated(logoX, logoY);
    p.fillPath(word.translated(1, 1), look.line.darker(160));
    QLinearGradient face(0, logoY, 0, logoY + letterH);
    face.setColorAt(0, look.logoTop);
    face.setColorAt(0.45, look.logoBottom);
    face.setColorAt(1, look.logoBottom.darker(130));
    p.fillPath(word, face);
}

enum Glyph { kMinimise, kMode0, kMode1, kMode2, kClose };

// One 9 x 9 glyph box with its pictogram; (x, y) is the box's top left.
void GlyphBox(QPainter& p, int x, int y, Glyph glyph, const Look& look)
{
    p.fillRect(x, y, 9, 9, Qt::black);
    p.fillRect(x + 1, y, 7, 1, look.box);
    p.fillRect(x + 1, y + 8, 7, 1, look.box);
    p.fillRect(x, y + 1, 1, 7, look.box);
    p.fillRect(x + 8, y + 1, 1, 7, look.box);
    const QColor& g = look.glyph;
    // Window pictograms in their relative sizes, all from the top left.
    auto window = [&](int w, int h) {
        p.fillRect(x + 2, y + 2, w, 1, g);
        p.fillRect(x + 2, y + 2, 1, h, g);
        p.fillRect(x + 2 + w - 1, y + 2, 1, h, g);
        p.fillRect(x + 2, y + 2 + h - 1, w, 1, g);
    };
    switch (glyph) {
    case kMinimise:
        p.fillRect(x + 2, y + 5, 5, 2, g);
        break;
    case kMode0:  // the whole window
        window(5, 5);
        break;
    case kMode1:  // its upper half
        window(5, 3);
        break;
    case kMode2:  // the picture alone
        window(3, 3);
        break;
    case kClose:
        for (int i = 0; i < 5; ++i) {
            p.fillRect(x + 2 + i, y + 2 + i, 1, 1, g);
            p.fillRect(x + 6 - i, y + 2 + i, 1, 1, g);
        }
        break;
    }
}

// The glyph piece of a size mode: minimise, the other two modes, close,
// on black after the title's lines.
void GlyphPiece(QImage& atlas, int x, int y, int mode, const Look& look)
{
    QPainter p(&atlas);
    Glyph glyphs[4] = {kMinimise, kMode0, kMode1, kClose};
    int next = 1;
    for (int m = 0; m < 3; ++m)
        if (m != mode) glyphs[next++] = static_cast<Glyph>(kMode0 + m);
    for (int i = 0; i < 4; ++i) GlyphBox(p, x + 3 + 10 * i, y + 7, glyphs[i], look);
}

// A section caption: red letters between red lines.
void Caption(QImage& atlas, int x, int y, int w, int h, const char* text, const Lettering& font)
{
    const QString label = QString::fromLatin1(text);
    const QRect ink = font.Ink(label);
    const int top = y + (h - ink.height()) / 2;
    const int textX = x + 14;
    font.Draw(atlas, textX - ink.x(), top - ink.y(), label, kRed, true);
    QPainter p(&atlas);
    const int mid = top + ink.height() / 2;
    const QColor rule(200, 0, 0);
    for (int dy : {-2, 2}) {
        p.fillRect(x + 2, mid + dy, 8, 1, rule);
        p.fillRect(textX + ink.width() + 4, mid + dy, x + w - 2 - (textX + ink.width() + 4), 1, rule);
    }
}

// The console, 93 x 43: state 0 power light dark, 1 lit, 2 the lid open.
// States 0 and 1 differ only inside the light's rectangle (8, 32)-(23, 43),
// the only part repainted when the run state changes.
void Console(QImage& atlas, int ox, int oy, int state)
{
    QPainter p(&atlas);
    p.translate(ox, oy);
    const QColor outline(34, 34, 44);
    const QColor topFace(196, 197, 206), topLight(226, 227, 234);
    const QColor front(150, 151, 163), band(62, 62, 74), bandLight(84, 84, 98);

    // Top face, a trapezoid narrowing to the back.
    for (int r = 14; r <= 22; ++r) {
        const int inset = (22 - r) / 2;
        p.fillRect(2 + inset, r, 89 - 2 * inset, 1, outline);
        if (r > 14) p.fillRect(3 + inset, r, 87 - 2 * inset, 1, r == 15 ? topLight : topFace);
    }
    // Front: a light upper strip with a red pinstripe, a dark lower band.
    p.fillRect(2, 23, 89, 20, outline);
    p.fillRect(3, 23, 87, 6, front);
    p.fillRect(3, 23, 87, 1, topFace.darker(115));
    p.fillRect(4, 26, 85, 1, QColor(200, 24, 24));
    p.fillRect(3, 29, 87, 13, band);
    p.fillRect(3, 29, 87, 1, bandLight);

    // The cartridge lid, shut or raised on its back hinge.
    const QColor lid(168, 169, 180), groove(128, 129, 142);
    if (state == 2) {
        // The open slot with the connector inside, and the lid's underside
        // standing up behind it.
        p.fillRect(24, 16, 45, 6, outline);
        p.fillRect(25, 17, 43, 4, QColor(20, 20, 26));
        p.fillRect(30, 19, 33, 1, QColor(96, 96, 108));
        p.setRenderHint(QPainter::Antialiasing);
        QPolygonF raised;
        raised << QPointF(24.5, 16.5) << QPointF(68.5, 16.5) << QPointF(65.5, 3.5) << QPointF(27.5, 3.5);
        QLinearGradient underside(0, 3, 0, 16);
        underside.setColorAt(0, QColor(112, 113, 126));
        underside.setColorAt(1, QColor(150, 151, 163));
        p.setPen(QPen(outline, 1));
        p.setBrush(underside);
        p.drawPolygon(raised);
        p.setPen(QPen(topLight, 1));
        p.drawLine(QPointF(28.5, 4.5), QPointF(64.5, 4.5));
        p.setRenderHint(QPainter::Antialiasing, false);
    } else {
        p.fillRect(24, 16, 45, 6, outline);
        p.fillRect(25, 17, 43, 4, lid);
        p.fillRect(28, 18, 37, 1, groove);
        p.fillRect(28, 20, 37, 1, groove);
    }

    // Power button and its light, inside (8, 32)-(23, 43).
    p.fillRect(9, 33, 7, 7, outline);
    p.fillRect(10, 34, 5, 5, QColor(190, 190, 200));
    p.fillRect(10, 38, 5, 1, QColor(140, 140, 152));
    p.fillRect(16, 33, 6, 5, outline);
    if (state == 1) {
        p.fillRect(17, 34, 4, 3, QColor(255, 36, 30));
        p.fillRect(17, 34, 2, 1, QColor(255, 190, 180));
        p.fillRect(16, 38, 6, 1, QColor(150, 30, 36));  // the glow on the panel below
    } else {
        p.fillRect(17, 34, 4, 3, QColor(92, 14, 16));
    }
    // Reset button.
    p.fillRect(26, 33, 7, 7, outline);
    p.fillRect(27, 34, 5, 5, QColor(190, 190, 200));
    p.fillRect(27, 38, 5, 1, QColor(140, 140, 152));
    // Two controller ports.
    for (int px : {60, 75}) {
        p.fillRect(px, 32, 12, 8, outline);
        p.fillRect(px + 1, 33, 10, 6, QColor(176, 176, 188));
        p.fillRect(px + 3, 35, 6, 2, QColor(24, 24, 30));
    }
}

// The CPU register panel, 363 x 156: labels, bit boxes and the status flags.
// Value and digit cells stay black; the register viewer writes them.
void CpuPanel(QImage& atlas, int ox, int oy, const Lettering& font, const Lettering& small)
{
    struct Field {
        const char* label;
        int valueX, valueY, bitsX, bitsY, bits;
    };
    const Field fields[] = {
        {"(PC)", 95, -2, 3, 13, 16}, {"(A)", 49, 29, 3, 44, 8},   {"(Y)", 49, 62, 3, 77, 8},
        {"(X)", 49, 95, 3, 110, 8},  {"(S)", 49, 126, 3, 141, 8}, {"(P)", 315, -2, 269, 13, 8},
    };
    constexpr int kAscent = 10;  // the viewer's 14-pixel font puts its baseline this far down
    constexpr int kCell = 7;

    QImage panel = Canvas(363, 156);
    for (const Field& f : fields) {
        // The label from the box column, then a dot leader up to the value.
        const QString label = QString::fromLatin1(f.label);
        // The top row's values start above the art; its labels sit one row
        // lower so their parentheses are not cut off.
        const int baseline = std::max(f.valueY + kAscent, 9);
        font.Draw(panel, f.bitsX, baseline, label, kRed, true);
        for (int x = f.bitsX + kCell * static_cast<int>(label.size()); x + kCell <= f.valueX - 2; x += kCell)
            font.Draw(panel, x, baseline, QStringLiteral("."), kRed, true);
        // A sunken box around every digit cell (8 x 14 at x + 12 k).
        QPainter p(&panel);
        for (int k = 0; k < f.bits; ++k) {
            const int x = f.bitsX + 12 * k - 2, y = f.bitsY - 1, w = 11, h = 16;
            p.fillRect(x, y, w, 1, kBevelDark);
            p.fillRect(x, y, 1, h, kBevelDark);
            p.fillRect(x, y + h - 1, w, 1, kBevelLight);
            p.fillRect(x + w - 1, y + 1, 1, h - 1, kBevelLight);
        }
    }
    // Flag letters under the status bits, bit 7 first; bit 5 has none.
    const char* flags = "NV BDIZC";
    for (int k = 0; k < 8; ++k) {
        if (flags[k] == ' ') continue;
        const QString letter(QLatin1Char(flags[k]));
        const QRect ink = small.Ink(letter);
        const int centre = 269 + 12 * k + 3;
        small.Draw(panel, centre - ink.width() / 2 - ink.x(), 30 - ink.y(), letter, kRed, true);
    }
    // The disassembly line's label and a rule under the line.
    const QString instruction = QStringLiteral("Instruction");
    font.Draw(panel, 215 - kCell * (static_cast<int>(instruction.size()) + 1), 48 + kAscent, instruction,
              kRed, true);
    {
        QPainter p(&panel);
        p.fillRect(131, 64, 232, 1, QColor(120, 0, 0));
        // A sunken frame around the step clip at (135, 94), 30 x 32.
        p.fillRect(134, 93, 32, 1, kBevelDark);
        p.fillRect(134, 93, 1, 34, kBevelDark);
        p.fillRect(134, 126, 32, 1, kBevelLight);
        p.fillRect(165, 94, 1, 33, kBevelLight);
    }
    QPainter p(&atlas);
    p.drawImage(ox, oy, panel);
}

}  // namespace

void MakeSkin(const std::string& dir)
{
    QImage atlas = Canvas(kAtlasW, kAtlasH);
    for (int active = 0; active < 2; ++active) {
        const Look& look = active ? kActive : kInactive;
        TitlePiece(atlas, 0, 0 + kActiveDy * active, 572, look);
        TitlePiece(atlas, 0, 48 + kActiveDy * active, 204, look);
        for (int mode = 0; mode < 3; ++mode) GlyphPiece(atlas, 205 + 59 * mode, 48 + kActiveDy * active, mode, look);
    }

    const Lettering captionFont(FontData(), 11, 7);
    Caption(atlas, 0, 97, 366, 10, "CARTRIDGE INFORMATION", captionFont);
    Caption(atlas, 0, 109, 366, 10, "COMMANDS", captionFont);
    Caption(atlas, 0, 121, kAtlasW, 10, "NES HARDWARE", captionFont);
    Caption(atlas, 0, 132, 256, 11, "MEMORY", captionFont);
    Caption(atlas, 0, 144, 256, 11, "REGISTERS", captionFont);

    for (int state = 0; state < 3; ++state) Console(atlas, 93 * state, 156, state);

    const Lettering panelFont(FontData(), 12, 7);
    const Lettering flagFont(FontData(), 11, 7);
    CpuPanel(atlas, 0, 201, panelFont, flagFont);
    SaveBmp24(atlas, dir + "/skin.bmp");
}

}  // namespace artgen

// Button faces: three frames per clip (normal, pressed, disabled).
#include <QPainter>

#include "tools/artgen/artgen.h"

namespace artgen {

namespace {

struct Face {
    const char* file;
    const char* label;
    int width;
    int arrow;  // -1 a left arrow before the label, +1 a right arrow after it
};

const Face kFaces[] = {
    {"clip147_power.bmp", "POWER", 62, 0},
    {"clip148_reset.bmp", "RESET", 62, 0},
    {"clip150_open.bmp", "OPEN ROM IMAGE", 120, 0},
    {"clip169_free.bmp", "FREE ROM IMAGE", 120, 0},
    {"clip152_configuration.bmp", "CONFIGURATION", 120, 0},
    {"clip153_about.bmp", "ABOUT", 62, 0},
    {"clip154_help.bmp", "HELP", 62, 0},
    {"clip156_exit.bmp", "EXIT", 62, 0},
    {"clip164_rom.bmp", "ROM", 62, 0},
    {"clip158_cpu.bmp", "CPU", 62, 0},
    {"clip159_ppu.bmp", "PPU", 62, 0},
    {"clip163_sprite.bmp", "SPRITE", 62, 0},
    {"clip160_sound.bmp", "SOUND", 62, 0},
    {"clip162_joypad.bmp", "JOYPAD", 62, 0},
    {"clip165_refresh.bmp", "REFRESH", 72, 0},
    {"clip167_back.bmp", "BACK", 62, -1},
    {"clip166_next.bmp", "NEXT", 62, 1},
    {"clip174_break.bmp", "BREAK", 52, 0},
    {"clip178_nmi.bmp", "NMI", 52, 0},
    {"clip179_vblank.bmp", "V-BLANK", 72, 0},
    {"clip172_go.bmp", "GO", 52, 0},
    {"clip171_singlestep.bmp", "SINGLE STEP", 117, 0},
};

constexpr int kHeight = 18;
constexpr double kPixelSize = 13;  // the widest label, OPEN ROM IMAGE, keeps 5 px each side
constexpr double kCell = 8;
constexpr int kArrowGap = 4;
const QColor kLabel(255, 0, 0);
constexpr int kDisabledGrey = 104;

QImage NormalFace(const Lettering& text, const Face& face)
{
    const QString label = QString::fromLatin1(face.label);
    const QRect ink = text.Ink(label);
    const int arrowHeight = ink.height() | 1;  // odd, so the tip sits on one row
    const int arrowWidth = face.arrow ? arrowHeight / 2 + 1 : 0;
    const int gap = face.arrow ? kArrowGap : 0;
    const int total = ink.width() + arrowWidth + gap;
    // Centred with the pressed frame's extra pixel counted in.
    const int left = (face.width - (total + 1)) / 2;
    const int top = (kHeight - (ink.height() + 1)) / 2;

    QImage image = Canvas(face.width, kHeight);
    const int textLeft = face.arrow < 0 ? left + arrowWidth + gap : left;
    text.Draw(image, textLeft - ink.x(), top - ink.y(), label, kLabel, false);
    if (face.arrow) {
        const int ax = face.arrow < 0 ? left : left + ink.width() + gap;
        const int mid = top + arrowHeight / 2;
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(kLabel);
        // One column per step, each two rows shorter than the last.
        for (int i = 0; i < arrowWidth; ++i) {
            const int column = face.arrow < 0 ? ax + i : ax + arrowWidth - 1 - i;
            p.drawRect(column, mid - i, 1, 2 * i + 1);
        }
    }
    return image;
}

QImage Pressed(const QImage& normal)
{
    QImage image = Canvas(normal.width(), normal.height());
    QPainter p(&image);
    p.drawImage(1, 1, normal);
    return image;
}

QImage Disabled(const QImage& normal)
{
    QImage image = normal.copy();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int red = qRed(image.pixel(x, y));
            const int grey = red * kDisabledGrey / 255;
            image.setPixel(x, y, qRgb(grey, grey, grey));
        }
    return image;
}

}  // namespace

void MakeButtonClips(const std::string& dir)
{
    const Lettering text(FontData(), kPixelSize, kCell);
    for (const Face& face : kFaces) {
        QImage frames[3];
        frames[0] = NormalFace(text, face);
        frames[1] = Pressed(frames[0]);
        frames[2] = Disabled(frames[0]);
        SaveBmp8(Stack(frames, 3), dir + "/" + face.file);
    }
}

}  // namespace artgen

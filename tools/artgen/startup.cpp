// The start-up picture: the title logo, which rises from behind the robot,
// and the robot itself, at the rectangles the animation copies from.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>

#include "tools/artgen/artgen.h"

namespace artgen {

namespace {

constexpr int kWidth = 300, kHeight = 500;
constexpr int kLogoX = 0, kLogoY = 27;  // 183 x 60, of which the top 50 rows are shown
constexpr int kLogoW = 183, kLogoShown = 50;
constexpr int kRobotX = 0, kRobotY = 79;

}  // namespace

QPainterPath BlockLetter(char c, double stroke, double w, double t)
{
    const double h = stroke / 2;
    QPainterPath lines;
    auto poly = [&](std::initializer_list<QPointF> points) {
        auto it = points.begin();
        lines.moveTo(*it);
        for (++it; it != points.end(); ++it) lines.lineTo(*it);
    };
    switch (c) {
    case 'T':
        poly({{0, h}, {w, h}});
        poly({{w / 2, h}, {w / 2, t}});
        break;
    case 'A':
        poly({{h, t}, {h, h}, {w - h, h}, {w - h, t}});
        poly({{h, t * 0.57}, {w - h, t * 0.57}});
        break;
    case 'R':
        poly({{h, t}, {h, h}, {w - h, h}, {w - h, t * 0.53}, {h, t * 0.53}});
        poly({{w * 0.55, t * 0.53}, {w - h, t * 0.8}, {w - h, t}});
        break;
    case 'V':
        poly({{h, 0}, {h, t * 0.6}, {w / 2, t - h}, {w - h, t * 0.6}, {w - h, 0}});
        break;
    case 'E':
        poly({{w, h}, {h, h}, {h, t - h}, {w, t - h}});
        poly({{h, t / 2}, {w - stroke / 2, t / 2}});
        break;
    case 'L':
        poly({{h, 0}, {h, t - h}, {w, t - h}});
        break;
    }
    QPainterPathStroker stroker;
    stroker.setWidth(stroke);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    return stroker.createStroke(lines).simplified();
}

QPainterPath BlockWord(const char* word, double stroke, double w, double t, double gap)
{
    QPainterPath path;
    for (int i = 0; word[i]; ++i) path.addPath(BlockLetter(word[i], stroke, w, t).translated(i * (w + gap), 0));
    return path.simplified();
}

namespace {

void DrawLogo(QImage& image)
{
    const double letterW = 22, gap = 5, top = 4;
    const double wordW = 6 * letterW + 5 * gap;
    const double left = std::floor((kLogoW - wordW) / 2);
    const QPainterPath logo = BlockWord("TARVEL", 6.5, letterW, 30, gap).translated(left, top);

    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(kLogoX, kLogoY);
    p.setClipRect(0, 0, kLogoW, kLogoShown);
    // A deep extrusion down and right, then the face with a bright top.
    for (int d = 3; d >= 1; --d) p.fillPath(logo.translated(d, d), QColor(70 + 12 * (3 - d), 0, 8));
    QLinearGradient face(0, top, 0, top + 30);
    face.setColorAt(0, QColor(255, 236, 224));
    face.setColorAt(0.32, QColor(255, 104, 72));
    face.setColorAt(0.52, QColor(236, 28, 24));
    face.setColorAt(1, QColor(150, 0, 6));
    p.fillPath(logo, face);
    p.setPen(QPen(QColor(255, 200, 190, 150), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(logo);

    // The subtitle between two short rules.
    const Lettering small(FontData(), 10, 7);
    const QString subtitle = QStringLiteral("NES EMULATOR");
    const QRect ink = small.Ink(subtitle);
    const int textX = (kLogoW - ink.width()) / 2 - ink.x();
    const int baseline = 46;
    p.end();
    small.Draw(image, kLogoX + textX, kLogoY + baseline, subtitle, QColor(184, 188, 206), true);
    const int ruleY = kLogoY + baseline - ink.height() / 2 - 1;
    const int ruleLeft = kLogoX + textX + ink.x();
    p.begin(&image);
    p.fillRect(kLogoX + 16, ruleY, ruleLeft - 8 - (kLogoX + 16), 2, QColor(200, 20, 20));
    const int ruleRight = ruleLeft + ink.width() + 8;
    p.fillRect(ruleRight, ruleY, kLogoX + kLogoW - 16 - ruleRight, 2, QColor(200, 20, 20));
}

}  // namespace

void MakeStartup(const std::string& dir)
{
    QImage image = Canvas(kWidth, kHeight);
    DrawLogo(image);
    DrawRobot(image, kRobotX, kRobotY);
    SaveBmp8(image, dir + "/startup.bmp");
}

}  // namespace artgen

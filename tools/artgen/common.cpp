#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <vector>

#include "resources/resources.h"
#include "tools/artgen/artgen.h"

namespace artgen {

Lettering::Lettering(const QByteArray& fontData, double pixelSize, double cellWidth)
    : font(fontData, pixelSize, QFont::PreferNoHinting), cell(cellWidth)
{
    if (!font.isValid()) {
        std::fprintf(stderr, "artgen: the font cannot be read\n");
        std::exit(1);
    }
}

QPainterPath Lettering::Path(const QString& text) const
{
    QPainterPath path;
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    double x = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        path.addPath(font.pathForGlyph(glyphs[i]).translated(std::round(x), 0));
        // A narrower word space keeps long labels together.
        if (cell > 0)
            x += text[i] == QLatin1Char(' ') ? std::round(cell * 0.625) : cell;
        else
            x += advances[i].x();
    }
    return path;
}

QRect Lettering::Ink(const QString& text) const
{
    // Measured on the drawn pixels, so it matches what Draw() produces.
    QImage probe(200 + 30 * static_cast<int>(text.size()), 120, QImage::Format_RGB32);
    probe.fill(Qt::black);
    QPainter p(&probe);
    p.translate(100, 60);
    p.fillPath(Path(text), Qt::white);
    p.end();
    int left = probe.width(), right = -1, top = probe.height(), bottom = -1;
    for (int y = 0; y < probe.height(); ++y)
        for (int x = 0; x < probe.width(); ++x)
            if ((probe.pixel(x, y) & 0xFFFFFF) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return {};
    return QRect(left - 100, top - 60, right - left + 1, bottom - top + 1);
}

void Lettering::Draw(QImage& image, int x, int baseline, const QString& text, const QColor& colour,
                     bool antialias) const
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, antialias);
    p.translate(x, baseline);
    p.fillPath(Path(text), colour);
}

QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

namespace {

resources::Image ToImage(const QImage& source)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    resources::Image image;
    image.width = rgb.width();
    image.height = rgb.height();
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<size_t>(y) * image.width + x] = rgb.pixel(x, y) & 0xFFFFFF;
    return image;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

int Channel(uint32_t rgb, int c) { return static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF); }

struct Entry {
    uint32_t rgb;
    uint64_t count;
};

// Median cut over the colours other than black; ties are broken by the
// colour value so the result never depends on map or sort order.
std::vector<uint32_t> MedianCut(std::vector<Entry> colours, size_t wanted)
{
    std::vector<std::vector<Entry>> boxes;
    if (!colours.empty()) boxes.push_back(std::move(colours));
    auto spread = [](const std::vector<Entry>& box, int& channel) {
        int best = -1;
        for (int c = 0; c < 3; ++c) {
            int lo = 255, hi = 0;
            for (const Entry& e : box) {
                lo = std::min(lo, Channel(e.rgb, c));
                hi = std::max(hi, Channel(e.rgb, c));
            }
            if (hi - lo > best) {
                best = hi - lo;
                channel = c;
            }
        }
        uint64_t weight = 0;
        for (const Entry& e : box) weight += e.count;
        return static_cast<double>(best) * std::sqrt(static_cast<double>(weight));
    };
    while (boxes.size() < wanted) {
        size_t pick = boxes.size();
        int pickChannel = 0;
        double pickScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].size() < 2) continue;
            int channel = 0;
            const double score = spread(boxes[i], channel);
            if (score > pickScore) {
                pickScore = score;
                pick = i;
                pickChannel = channel;
            }
        }
        if (pick == boxes.size()) break;
        std::vector<Entry>& box = boxes[pick];
        std::sort(box.begin(), box.end(), [pickChannel](const Entry& a, const Entry& b) {
            const int ca = Channel(a.rgb, pickChannel), cb = Channel(b.rgb, pickChannel);
            return ca != cb ? ca < cb : a.rgb < b.rgb;
        });
        uint64_t total = 0, half = 0;
        for (const Entry& e : box) total += e.count;
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.size(); ++i) {
            half += box[i].count;
            cut = i + 1;
            if (half * 2 >= total) break;
        }
        std::vector<Entry> upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    std::vector<uint32_t> palette;
    for (const auto& box : boxes) {
        double sum[3] = {0, 0, 0};
        double weight = 0;
        for (const Entry& e : box) {
            for (int c = 0; c < 3; ++c) sum[c] += Channel(e.rgb, c) * static_cast<double>(e.count);
            weight += static_cast<double>(e.count);
        }
        uint32_t rgb = 0;
        for (int c = 0; c < 3; ++c)
            rgb = (rgb << 8) | static_cast<uint32_t>(std::lround(sum[c] / weight));
        if (rgb == 0) rgb = 0x010101;
        palette.push_back(rgb);
    }
    return palette;
}

void ReduceColours(resources::Image& image)
{
    std::map<uint32_t, uint64_t> histogram;
    for (uint32_t rgb : image.pixels) ++histogram[rgb];
    if (histogram.size() <= 256) return;
    std::vector<Entry> colours;
    for (const auto& [rgb, count] : histogram)
        if (rgb != 0) colours.push_back({rgb, count});
    const std::vector<uint32_t> palette = MedianCut(std::move(colours), 255);
    std::map<uint32_t, uint32_t> nearest;
    for (uint32_t& rgb : image.pixels) {
        if (rgb == 0) continue;
        auto found = nearest.find(rgb);
        if (found == nearest.end()) {
            uint32_t best = palette.front();
            long bestDistance = -1;
            for (uint32_t candidate : palette) {
                long d = 0;
                for (int c = 0; c < 3; ++c) {
                    const long delta = Channel(rgb, c) - Channel(candidate, c);
                    d += delta * delta;
                }
                if (bestDistance < 0 || d < bestDistance) {
                    bestDistance = d;
                    best = candidate;
                }
            }
            found = nearest.emplace(rgb, best).first;
        }
        rgb = found->second;
    }
}

}  // namespace

void SaveBmp24(const QImage& image, const std::string& path)
{
    WriteFile(path, resources::EncodeBmp24(ToImage(image)));
}

void SaveBmp8(const QImage& image, const std::string& path)
{
    resources::Image reduced = ToImage(image);
    ReduceColours(reduced);
    std::vector<uint8_t> bytes;
    if (!resources::EncodeBmp8(reduced, bytes)) {
        std::fprintf(stderr, "artgen: %s has too many colours\n", path.c_str());
        std::exit(1);
    }
    WriteFile(path, bytes);
}

QImage Stack(const QImage* frames, int count)
{
    QImage strip = Canvas(frames[0].width(), frames[0].height() * count);
    QPainter p(&strip);
    for (int i = 0; i < count; ++i) p.drawImage(0, frames[0].height() * i, frames[i]);
    return strip;
}

}  // namespace artgen

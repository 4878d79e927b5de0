// The display object: palette in both screen formats, present and fill,
// bitmap surfaces and colour keys, surface copies, presents from many threads.
#include <atomic>
#include <thread>
#include <vector>

#include "fixture.h"

namespace {

TEST(PaletteTest, BothScreenFormats)
{
    struct Case {
        platform::PixelFormat format;
        int colour;
        uint16_t pixel;
    } cases[] = {
        {platform::PixelFormat::Rgb565, 0x00, 0x73AE}, {platform::PixelFormat::Rgb555, 0x00, 0x39CE},
        {platform::PixelFormat::Rgb565, 0x20, 0xFFFF}, {platform::PixelFormat::Rgb555, 0x20, 0x7FFF},
        {platform::PixelFormat::Rgb565, 0x21, 0x3DFF}, {platform::PixelFormat::Rgb555, 0x21, 0x1EFF},
        {platform::PixelFormat::Rgb565, 0x0D, 0x0000}, {platform::PixelFormat::Rgb555, 0x16, 0x6CA0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour);
        platform::HeadlessPlatform host(c.format);
        CDisplayWindow display;
        display.BuildPalette();
        EXPECT_EQ(g_nesPalette[c.colour], c.pixel);
        EXPECT_EQ(display.screenFormat, c.format);
    }
}

TEST(PixelTest, UnpackReplicatesTheLowBits)
{
    EXPECT_EQ(platform::UnpackPixel(platform::PixelFormat::Rgb565, 0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(platform::UnpackPixel(platform::PixelFormat::Rgb555, 0x7FFF), 0xFFFFFFu);
    EXPECT_EQ(platform::UnpackPixel(platform::PixelFormat::Rgb565, 0xF800), 0xFF0000u);
    EXPECT_EQ(platform::UnpackPixel(platform::PixelFormat::Rgb555, 0x03E0), 0x00FF00u);
    EXPECT_EQ(platform::UnpackPixel(platform::PixelFormat::Rgb565, 0x0000), 0u);
}

using DisplayTest = ConsoleTest;

TEST_F(DisplayTest, FrameBufferIsBlackAndPitchIsTheFullWidth)
{
    ASSERT_NE(display->surfaceBits, nullptr);
    EXPECT_EQ(display->pitchPixels, 272);
    for (int i = 0; i < 272 * 240; ++i) ASSERT_EQ(display->surfaceBits[i], 0) << i;
}

TEST_F(DisplayTest, PresentCopiesTheVisiblePartAndShowsIt)
{
    for (int row = 0; row < 240; ++row)
        for (int x = 0; x < 272; ++x) display->surfaceBits[row * 272 + x] = uint16_t(row * 300 + x);
    display->backSurface->Fill(0x5555);
    const int shown = platform->video.shown;

    display->Present();

    EXPECT_EQ(platform->video.shown, shown + 1);
    const std::vector<uint16_t> pixels = display->backSurface->Snapshot();
    for (int row = 0; row < 240; ++row) {
        for (int x = 0; x < 256; ++x) ASSERT_EQ(pixels[row * 272 + x], uint16_t(row * 300 + x));
        for (int x = 256; x < 272; ++x) ASSERT_EQ(pixels[row * 272 + x], 0x5555);  // margin stays
    }
}

TEST_F(DisplayTest, FillingTheBackSurfaceFillsTheFrameBuffer)
{
    display->surfaceBits[1000] = 0x1234;
    display->FillSurface(display->backSurface.get(), 0x0F0F);
    for (int i = 0; i < 272 * 240; ++i) ASSERT_EQ(display->surfaceBits[i], 0x0F0F) << i;
    for (uint16_t p : display->backSurface->Snapshot()) ASSERT_EQ(p, 0x0F0F);

    platform::Surface other(10, 10);
    display->FillSurface(&other, 0x7777);
    EXPECT_EQ(other.Snapshot()[55], 0x7777);
    EXPECT_EQ(display->surfaceBits[0], 0x0F0F);
}

TEST_F(DisplayTest, ShowBackSurfaceDoesNotCopyTheFrameBuffer)
{
    display->surfaceBits[0] = 0x1111;
    display->ShowBackSurface();
    EXPECT_EQ(display->backSurface->Snapshot()[0], 0);
    EXPECT_EQ(platform->video.shown, 1);
}

TEST_F(DisplayTest, MatchSurfaceColor)
{
    platform::Surface black(4, 4);
    EXPECT_EQ(display->MatchSurfaceColor(&black, -1), 0);
    EXPECT_EQ(black.Snapshot()[0], 0);

    platform::Surface marked(4, 4);
    marked.Fill(0x1234);
    EXPECT_EQ(display->MatchSurfaceColor(&marked, -1), 0x1234);
    // A colour value is 0x00BBGGRR.
    EXPECT_EQ(display->MatchSurfaceColor(&marked, 0x0000FF), 0xF800);
    EXPECT_EQ(display->MatchSurfaceColor(&marked, 0xFF0000), 0x001F);
    EXPECT_EQ(marked.Snapshot()[0], 0x1234);
    EXPECT_EQ(display->MatchSurfaceColor(nullptr, -1), -1);

    display->SetSourceColorKey(&marked, -1);
    EXPECT_EQ(marked.ColorKey(), 0x1234);
}

resources::Image FakeBitmap(resources::Kind kind, int id)
{
    resources::Image image;
    if (kind != resources::Kind::Bitmap || id != 7) return image;
    image.width = 4;
    image.height = 3;
    for (int i = 0; i < 12; ++i) image.pixels.push_back(i == 5 ? 0xFF0000 : 0x0000FF);
    return image;
}

TEST_F(DisplayTest, LoadBitmapSurfaceConvertsToTheScreenFormat)
{
    display->loadImage = &FakeBitmap;
    std::unique_ptr<platform::Surface> surface = display->LoadBitmapSurface(7, 1, 1, 3, 3);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Width(), 3);
    const std::vector<uint16_t> pixels = surface->Snapshot();
    EXPECT_EQ(pixels[0], 0xF800);  // bitmap pixel (1, 1) is red
    EXPECT_EQ(pixels[1], 0x001F);
    EXPECT_EQ(pixels[6], 0);  // below the bitmap: black
    EXPECT_EQ(display->LoadBitmapSurface(8, 0, 0, 3, 3), nullptr);
}

TEST(SurfaceTest, BltFastClipsAndHonoursTheKey)
{
    struct Case {
        const char* name;
        int x;
        int y;
        platform::Rect source;
        bool useKey;
        // Expected target rows (4 x 4, '.' = untouched 0, 'a'/'k' = source pixels).
        const char* rows[4];
    } cases[] = {
        {"inside", 1, 1, {0, 0, 2, 2}, false, {"....", ".ak.", ".aa.", "...."}},
        {"keyed", 1, 1, {0, 0, 2, 2}, true, {"....", ".a..", ".aa.", "...."}},
        {"off the top left", -1, -1, {0, 0, 3, 3}, false, {"aa..", "aa..", "....", "...."}},
        {"off the bottom right", 3, 3, {0, 0, 3, 3}, false, {"....", "....", "....", "...a"}},
        {"source rect beyond the source", 0, 0, {1, 1, 9, 9}, false, {"aa..", "aa..", "....", "...."}},
        {"nowhere", 5, 0, {0, 0, 3, 3}, false, {"....", "....", "....", "...."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Surface source(3, 3);
        source.Fill(0x00AA);
        {
            platform::Surface::Lock lock(source);
            lock.Bits()[1] = 0x00CC;  // (1, 0) carries the key
        }
        source.SetColorKey(0x00CC);
        platform::Surface target(4, 4);
        target.BltFast(c.x, c.y, source, c.source, c.useKey);
        const std::vector<uint16_t> pixels = target.Snapshot();
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const char want = c.rows[y][x];
                const uint16_t expected = want == 'a' ? 0x00AA : want == 'k' ? 0x00CC : 0;
                EXPECT_EQ(pixels[y * 4 + x], expected) << "at " << x << "," << y;
            }
        }
    }
}

// Shows by snapshotting the surface, as a real back end copies it.
class SnapshotVideo : public platform::VideoDevice {
public:
    platform::PixelFormat ScreenFormat() const override { return platform::PixelFormat::Rgb565; }
    void ShowSurface(platform::Surface& surface, const platform::Rect&) override
    {
        const std::vector<uint16_t> pixels = surface.Snapshot();
        for (int row = 0; row < 240; ++row)
            for (int x = 0; x < 256; ++x)
                if (pixels[row * 272 + x] != pixels[0]) torn.store(true);
        shows.fetch_add(1);
    }
    void WaitForVerticalBlank() override {}
    std::atomic<int> shows{0};
    std::atomic<bool> torn{false};
};

TEST_F(DisplayTest, PresentsAndFillsFromSeveralThreadsNeverTear)
{
    SnapshotVideo video;
    const platform::Services saved = platform::Get();
    platform::Services services = saved;
    services.video = &video;
    platform::Install(services);

    constexpr int ROUNDS = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < ROUNDS; ++i) {
                if (t % 2) display->FillSurface(display->backSurface.get(), uint16_t(t * 1000 + i));
                display->Present();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();

    EXPECT_EQ(video.shows.load(), 4 * ROUNDS);
    EXPECT_FALSE(video.torn.load());
    platform::Install(saved);
}

TEST_F(DisplayTest, PadStatesReadZeroWithoutTheDisplay)
{
    display->padState1 = 0x80001;
    display->padState2 = 0x40002;
    EXPECT_EQ(ReadPadState1(), 0x80001u);
    EXPECT_EQ(ReadPadState2(), 0x40002u);
    g_displayWindow = nullptr;
    EXPECT_EQ(ReadPadState1(), 0u);
    EXPECT_EQ(ReadPadState2(), 0u);
    g_displayWindow = display.get();
}

}  // namespace

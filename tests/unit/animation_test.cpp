// The start-up animation on a made-up bitmap 142: the logo's rise, the robot's
// colour key, the pacing, and the missing-artwork case.
#include <string>
#include <vector>

#include "fixture.h"

namespace {

constexpr uint32_t BLACK = 0x000000;
constexpr uint32_t LOGO_TOP = 0x0000FF;     // first row of the logo
constexpr uint32_t LOGO = 0xFF0000;
constexpr uint32_t LOGO_UNUSED = 0xFFFF00;  // rows 50.. of the logo are never drawn
constexpr uint32_t ROBOT = 0xFFFFFF;

// Bitmap 142: the logo at (0, 27) 183 x 60 and the robot at (0, 79)
// 183 x 150, both with a black top-left pixel. The robot is opaque in its
// rows 0-19 and 60-79 (screen rows 75-94 and 135-154), black elsewhere.
resources::Image StartupBitmap(resources::Kind kind, int id)
{
    resources::Image image;
    if (kind != resources::Kind::Bitmap || id != 142) return image;
    image.width = 300;
    image.height = 500;
    image.pixels.assign(300 * 500, BLACK);
    auto set = [&](int x, int y, uint32_t colour) { image.pixels[y * 300 + x] = colour; };
    for (int y = 27; y < 77; ++y)
        for (int x = 0; x < 183; ++x) set(x, y, y == 27 ? LOGO_TOP : LOGO);
    for (int y = 77; y < 79; ++y)
        for (int x = 0; x < 183; ++x) set(x, y, LOGO_UNUSED);
    set(0, 27, BLACK);
    for (int row : {0, 60})
        for (int y = 79 + row; y < 79 + row + 20; ++y)
            for (int x = 1; x < 183; ++x) set(x, y, ROBOT);
    return image;
}

resources::Image NoBitmap(resources::Kind, int) { return {}; }

class RecordingVideo : public platform::VideoDevice {
public:
    platform::PixelFormat ScreenFormat() const override { return platform::PixelFormat::Rgb565; }
    void ShowSurface(platform::Surface& surface, const platform::Rect& source) override
    {
        frames.push_back(surface.Snapshot());
        EXPECT_EQ(source.Width(), 256);
        EXPECT_EQ(source.Height(), 240);
        log += 'S';
    }
    void WaitForVerticalBlank() override { log += 'V'; }
    std::vector<std::vector<uint16_t>> frames;
    std::string log;
};

class AnimationTest : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        saved = platform::Get();
        platform::Services services = saved;
        services.video = &video;
        platform::Install(services);
    }
    void TearDown() override
    {
        platform::Install(saved);
        ConsoleTest::TearDown();
    }

    static uint16_t Pixel(uint32_t rgb)
    {
        return platform::PackPixel(platform::PixelFormat::Rgb565, uint8_t(rgb >> 16), uint8_t(rgb >> 8),
                                   uint8_t(rgb));
    }
    uint16_t At(int frame, int x, int y) const { return video.frames[frame - 1][y * 272 + x]; }

    RecordingVideo video;
    platform::Services saved;
};

TEST_F(AnimationTest, SeventyNineFramesEachAfterAVerticalBlank)
{
    display->loadImage = &StartupBitmap;
    display->PlayStartupAnimation();
    ASSERT_EQ(video.frames.size(), 79u);
    std::string expected;
    for (int i = 0; i < 79; ++i) expected += "VS";
    EXPECT_EQ(video.log, expected);
    EXPECT_NE(display->robotSurface, nullptr);
    EXPECT_NE(display->logoSurface, nullptr);
}

struct SpotCase {
    int frame;
    int x;
    int y;
    uint32_t colour;
    const char* why;
};

TEST_F(AnimationTest, LogoRisesBehindTheRobot)
{
    display->loadImage = &StartupBitmap;
    display->PlayStartupAnimation();
    ASSERT_EQ(video.frames.size(), 79u);
    const SpotCase spots[] = {
        {1, 46, 94, ROBOT, "robot above the logo"},
        {1, 46, 95, LOGO_TOP, "logo top at 95, through the robot's black"},
        {1, 46, 134, LOGO, "logo through the robot's black"},
        {1, 46, 140, ROBOT, "robot covers the logo"},
        {1, 36, 95, BLACK, "logo's black corner"},
        {1, 36, 145, BLACK, "the logo's rows past 50 are not drawn"},
        {1, 35, 100, BLACK, "left of both"},
        {1, 219, 100, BLACK, "right of both"},
        {79, 46, 16, BLACK, "above the logo"},
        {79, 46, 17, LOGO_TOP, "logo top at 17"},
        {79, 218, 66, LOGO, "logo's last row and column"},
        {79, 46, 67, BLACK, "between logo and robot"},
        {79, 46, 75, ROBOT, "robot at 75"},
        {79, 46, 154, ROBOT, "robot's lower band"},
        {79, 46, 155, BLACK, "robot's black is see-through"},
    };
    for (const SpotCase& s : spots) {
        SCOPED_TRACE(testing::Message() << "frame " << s.frame << " (" << s.x << "," << s.y << ") " << s.why);
        EXPECT_EQ(At(s.frame, s.x, s.y), Pixel(s.colour));
    }
    // Nothing outside the two pictures, and never the logo's unused rows.
    for (int frame : {1, 40, 79}) {
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 256; ++x) {
                const uint16_t p = At(frame, x, y);
                ASSERT_NE(p, Pixel(LOGO_UNUSED));
                if (x < 36 || x >= 36 + 183 || y >= 75 + 150) {
                    ASSERT_EQ(p, 0) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(AnimationTest, MissingArtworkStillPacesBlackFrames)
{
    display->loadImage = &NoBitmap;
    display->PlayStartupAnimation();
    EXPECT_EQ(display->robotSurface, nullptr);
    ASSERT_EQ(video.frames.size(), 79u);
    for (const std::vector<uint16_t>& frame : video.frames)
        for (uint16_t p : frame) ASSERT_EQ(p, 0);
    EXPECT_EQ(video.log.size(), 2u * 79);
}

}  // namespace

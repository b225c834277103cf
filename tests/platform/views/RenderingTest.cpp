/*
 * Renders small view trees into a window's cairo image surface and checks single pixels, read
 * through a helper that turns bottom-left window points into surface rows. The tests cover filled,
 * rounded and bordered layers, clipping to a parent, flipped drawing, hidden and faded views, text
 * and SVG orientation, discarding and rebuilding the surface, memory growth over repeated
 * discards, run-loop coalescing of redraws and PNG snapshots. Every test starts with
 * Application::resetShared(), and those that install a ManualRunLoop as the main loop clear it
 * with install_main(nullptr) at their end.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/ManualRunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/views/Application.h"
#include "platform/views/Layer.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

using namespace qw::platform;

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

// The pixel at window point (x, y), measured from the bottom-left like the window's
// coordinates; opaque surfaces only.
Rgb pixel(cairo_surface_t* s, int x, int y)
{
    int h = cairo_image_surface_get_height(s);
    // Surface rows run top-down, so window y counts from the last row: in a 150-high surface y = 0
    // is row 149 and y = 149 is row 0. The stride, not width × 4, gives the byte offset of a row.
    auto* row = cairo_image_surface_get_data(s) + (h - 1 - y) * cairo_image_surface_get_stride(s);
    // Each pixel is one 32-bit word with red, green and blue in bits 16–23, 8–15 and 0–7. Alpha is
    // dropped, so only opaque pixels compare exactly.
    std::uint32_t v = reinterpret_cast<std::uint32_t*>(row)[x];
    return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
}

constexpr Rgb white{255, 255, 255}, red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0}, green{0, 255, 0};

std::shared_ptr<View> box(Rect frame, Colour fill, double radius = 0)
{
    auto v = std::make_shared<View>(frame);
    v->layer().setBackgroundColor(fill);
    v->layer().setCornerRadius(radius);
    return v;
}

// Fills the bottom-left 10 × 10 of its bounds in its own coordinates.
class Marker : public View {
public:
    using View::View;
    // Drawing at {0, 0} in the view's own coordinates puts the square at the bottom-left when
    // unflipped and at the top-left when flipped, which the orientation test checks.
    void drawRect(Painter& p, const Rect&) override { p.fillRect({0, 0, 10, 10}, Colour(0, 1, 0)); }
};

} // namespace

TEST(Rendering, FillsRoundedBoxesStrokesBordersAndClipsChildren)
{
    Application::resetShared();
    auto window = std::make_shared<Window>(Rect{0, 0, 200, 150});
    auto& root = *window->contentView();
    root.addSubview(box({20, 20, 100, 60}, Colour(1, 0, 0), 10));
    auto framed = std::make_shared<View>(Rect{150, 10, 40, 40});
    framed->layer().setBorderWidth(1);
    framed->layer().setBorderColor(Colour(0, 0, 0));
    root.addSubview(framed);
    auto parent = std::make_shared<View>(Rect{130, 80, 40, 40});
    root.addSubview(parent);
    parent->addSubview(box({20, 20, 100, 100}, Colour(0, 0, 1)));
    window->display();
    cairo_surface_t* s = window->surface();
    ASSERT_NE(s, nullptr);

    EXPECT_EQ(pixel(s, 70, 50), red);           // inside the box
    // (20, 20) is the box's exact corner, which a 10-point radius leaves unfilled; x = 31 on the
    // bottom row is already past the curve.
    EXPECT_EQ(pixel(s, 20, 20), white);         // its rounded-off corner
    EXPECT_EQ(pixel(s, 21 + 10, 20), red);      // the bottom edge past the corner
    // The framed view spans x 150 to 190, so its 1-point border covers column 150 on the left and
    // column 189 on the right.
    EXPECT_EQ(pixel(s, 150, 30), black);        // one-point border on its pixel column
    EXPECT_EQ(pixel(s, 151, 30), white);        // and nothing beside it
    EXPECT_EQ(pixel(s, 189, 30), black);
    // The blue child starts at (150, 100) in the window (130 + 20, 80 + 20) and would reach 250,
    // but the parent ends at x = 170 and y = 120, so 171 and 121 lie outside it.
    EXPECT_EQ(pixel(s, 165, 115), blue);        // the child inside its parent
    EXPECT_EQ(pixel(s, 171, 115), white);       // clipped at the parent's right edge
    EXPECT_EQ(pixel(s, 165, 121), white);       // and its top edge
}

TEST(Rendering, DrawsInEachViewsOwnOrientationWithAlphaAndHiddenViews)
{
    Application::resetShared();
    auto window = std::make_shared<Window>(Rect{0, 0, 100, 100});
    auto& root = *window->contentView();
    auto plain = std::make_shared<Marker>(Rect{0, 0, 40, 40});
    auto flipped = std::make_shared<Marker>(Rect{50, 0, 40, 40});
    flipped->setFlipped(true);
    auto hidden = box({0, 50, 40, 40}, Colour(1, 0, 0));
    hidden->setHidden(true);
    auto faded = box({50, 50, 40, 40}, Colour(0, 0, 0));
    faded->setAlphaValue(0.5);
    // The casts give the initializer list a single element type, shared_ptr<View>, because the
    // markers are shared_ptr<Marker>.
    for (auto& v : {std::static_pointer_cast<View>(plain), std::static_pointer_cast<View>(flipped), hidden, faded})
        root.addSubview(v);
    window->display();
    cairo_surface_t* s = window->surface();

    EXPECT_EQ(pixel(s, 5, 5), green);    // unflipped: bottom-left
    EXPECT_EQ(pixel(s, 5, 35), white);
    EXPECT_EQ(pixel(s, 55, 35), green);  // flipped: top-left
    EXPECT_EQ(pixel(s, 55, 5), white);
    EXPECT_EQ(pixel(s, 20, 70), white);  // hidden draws nothing
    Rgb half = pixel(s, 70, 70);
    // Black at alpha 0.5 over white gives about 255 × 0.5 ≈ 128 per channel. The tolerance of 2
    // allows for rounding.
    EXPECT_NEAR(half.r, 128, 2);
}

TEST(Rendering, ADiscardedImageIsRenderedWholeAtTheNextDisplay)
{
    Application::resetShared();
    ManualRunLoop loop;
    RunLoop::install_main(&loop);
    auto window = std::make_shared<Window>(Rect{0, 0, 64, 48});
    window->contentView()->addSubview(box({0, 0, 10, 10}, Colour(1, 0, 0)));
    // Running the loop until idle lets the window's scheduled first display happen before the
    // count is taken.
    loop.run_until_idle();
    const int count = window->displayCount();
    // After the discard the window has no image. displayIfNeeded must then build one and draw it
    // whole, as exactly one more display, even though nothing in the tree changed.
    window->discardSurface();
    EXPECT_EQ(window->surface(), nullptr);
    window->displayIfNeeded();
    ASSERT_NE(window->surface(), nullptr);
    EXPECT_EQ(window->displayCount(), count + 1);
    EXPECT_EQ(pixel(window->surface(), 1, 1), red);
    EXPECT_EQ(pixel(window->surface(), 30, 30), white);
    RunLoop::install_main(nullptr);
}

// The memory only this process has written to, in KiB.
long privateDirtyKiB()
{
    // Reads whitespace-separated tokens until the Private_Dirty: key and takes the number after
    // it. If the file can't be read or has no such key, the result stays -1.
    std::ifstream rollup("/proc/self/smaps_rollup");
    long kib = -1;
    for (std::string key; rollup >> key;)
        if (key == "Private_Dirty:" && rollup >> kib)
            break;
    return kib;
}

TEST(Rendering, AScreenfulDroppedOffTheScreenLeavesNoDirtyMemoryBehind)
{
    Application::resetShared();
    ManualRunLoop loop;
    RunLoop::install_main(&loop);
    // The overlay's image: 8 MB, drawn at every showing and dropped at every hiding.
    auto window = std::make_shared<Window>(Rect{0, 0, 1920, 1080});
    auto mark = box({0, 0, 10, 10}, Colour(1, 0, 0));
    window->contentView()->addSubview(mark);
    const long before = privateDirtyKiB();
    // A result that is not positive means the rollup could not be read, and the growth checks
    // below would mean nothing.
    ASSERT_GT(before, 0);
    // Each showing moves the mark 20 points right, displays and discards. Growth must stay under 3
    // MiB, while one 1920 × 1080 image at 4 bytes a pixel is about 7.9 MiB.
    for (int showing = 0; showing < 4; ++showing) {
        mark->setFrame({double(showing) * 20, 0, 10, 10});
        window->displayIfNeeded();
        ASSERT_NE(window->surface(), nullptr);
        // Drawn whole again: nothing of the image before shows through.
        EXPECT_EQ(pixel(window->surface(), showing * 20 + 1, 1), red) << "showing " << showing;
        if (showing > 0) {
            EXPECT_EQ(pixel(window->surface(), (showing - 1) * 20 + 1, 1), white) << "showing " << showing;
        }
        window->discardSurface();
        EXPECT_LT(privateDirtyKiB() - before, 3 * 1024) << "showing " << showing;
    }
    RunLoop::install_main(nullptr);
}

TEST(Rendering, RedrawsAreCoalescedOnTheRunLoopAndSnapshotsArePng)
{
    Application::resetShared();
    ManualRunLoop loop;
    RunLoop::install_main(&loop);
    auto window = std::make_shared<Window>(Rect{0, 0, 64, 48});
    auto a = box({0, 0, 10, 10}, Colour(1, 0, 0));
    window->contentView()->addSubview(a);
    loop.run_until_idle();
    int count = window->displayCount();
    EXPECT_EQ(count, 1);
    a->layer().setBackgroundColor(Colour(0, 0, 1));
    a->setFrameOrigin({5, 5});
    // Recolouring, moving and marking the view only schedule work. The count rises only when the
    // loop runs, and all three changes land in one display.
    a->setNeedsDisplay();
    EXPECT_EQ(window->displayCount(), count);
    loop.run_until_idle();
    EXPECT_EQ(window->displayCount(), count + 1);
    EXPECT_EQ(pixel(window->surface(), 6, 6), blue);
    EXPECT_EQ(pixel(window->surface(), 1, 1), white); // the old place was redrawn too

    // The snapshot is read back as a PNG to check its 64 × 48 size. A path under a directory that
    // does not exist must make writeSnapshot return false.
    auto dir = std::filesystem::temp_directory_path() / "qw-rendering-test";
    std::filesystem::create_directories(dir);
    auto file = dir / "snapshot.png";
    ASSERT_TRUE(window->writeSnapshot(file));
    auto image = Image::fromPngFile(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{64, 48}));
    EXPECT_FALSE(window->writeSnapshot(dir / "missing" / "x.png"));
    std::filesystem::remove_all(dir);
    RunLoop::install_main(nullptr);
}

TEST(Rendering, TextAndSvgImagesDrawUpright)
{
    Application::resetShared();
    auto window = std::make_shared<Window>(Rect{0, 0, 120, 60});
    class Drawn : public View {
    public:
        using View::View;
        void drawRect(Painter& p, const Rect&) override
        {
            // A bar across the top: upright text puts ink near the top edge first.
            p.drawText("WWWW", {0, 0, 120, 60}, Font::system(20, 700), Colour(0, 0, 0));
            // The rect fills the first 5 of the image's 10 rows, its top half in SVG's y-down
            // space.
            auto svg = Image::fromSvgData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                          R"(<rect width="10" height="5" fill="#00ff00"/></svg>)");
            if (svg)
                p.drawImage(*svg, {100, 0, 20, 20});
        }
    };
    window->contentView()->addSubview(std::make_shared<Drawn>(Rect{0, 0, 120, 60}));
    window->display();
    cairo_surface_t* s = window->surface();
    int inkTop = 0, inkBottom = 0;
    // Counts dark pixels in the upper band (y 35–59) and the lower band (y 0–24) across the text's
    // first 90 columns. Upright text set from the top of the 60-high view darkens only the upper
    // band.
    for (int x = 0; x < 90; ++x) {
        for (int y = 35; y < 60; ++y)
            inkTop += pixel(s, x, y).r < 128;
        for (int y = 0; y < 25; ++y)
            inkBottom += pixel(s, x, y).r < 128;
    }
    EXPECT_GT(inkTop, 50);
    EXPECT_EQ(inkBottom, 0);
    // The SVG's green half is its top half, drawn upright in the 20 × 20 rectangle.
    EXPECT_EQ(pixel(s, 110, 15), green);
    EXPECT_EQ(pixel(s, 110, 5), white);
}

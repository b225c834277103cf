#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>

#include "ControlsGallery.h"
#include "XSession.h"
#include "app/controls/QWFloatPointer.h"
#include "app/controls/QWListRow.h"
#include "app/controls/QWTableView.h"
#include "app/controls/Registration.h"
#include "lib/conveniences/Registration.h"
#include "lib/layout/Registration.h"
#include "platform/desktop/LitehtmlEngine.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/views/Application.h"
#include "platform/web/HtmlEngine.h"

using namespace qw;
using platform::Rect;

namespace {

// The gallery drawn with the real text and HTML engines into drawn-controls-gallery.png
// in the build folder, for a person to look at; the checks below are the ones only the
// pixels can make.
class ControlsGalleryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conveniences::registerLibrary();
        layout::registerLibrary();
        app::registerControls();
        platform::Application::resetShared();
        platform::RunLoop::install_main(&loop);
        platform::TextMeasurer::install(nullptr);
        previousEngine = platform::HtmlEngine::install(nullptr);
        platform::desktop::LitehtmlEngine::install();
        target = makeGalleryTarget(actions);
        gallery = ControlsGallery::build(target, platform::Window::Titled);
        gallery.window->makeKeyAndOrderFront();
        platform::Application::shared().activateIgnoringOtherApps();
        loop.run_until_idle();
        gallery.showStates();
        gallery.window->display();
    }
    void TearDown() override
    {
        gallery = {};
        loop.run_until_idle();
        platform::HtmlEngine::install(previousEngine);
        platform::RunLoop::install_main(nullptr);
    }

    struct Pixel {
        int r, g, b;
        bool near(int R, int G, int B, int tolerance = 3) const
        {
            return std::abs(r - R) <= tolerance && std::abs(g - G) <= tolerance && std::abs(b - B) <= tolerance;
        }
    };
    // The pixel at window point (x, y) from the bottom-left.
    Pixel at(double x, double y)
    {
        cairo_surface_t* s = gallery.window->surface();
        int h = cairo_image_surface_get_height(s);
        auto* row = cairo_image_surface_get_data(s) + (h - 1 - int(y)) * cairo_image_surface_get_stride(s);
        std::uint32_t v = reinterpret_cast<std::uint32_t*>(row)[int(x)];
        return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
    }
    // A point of a view's own (flipped or not) coordinates, in the window.
    platform::Point inWindow(const platform::View& view, platform::Point p) { return view.convertPointToView(p, nullptr); }

    platform::ManualRunLoop loop;
    std::shared_ptr<platform::HtmlEngine> previousEngine;
    std::vector<std::string> actions;
    std::shared_ptr<runtime::Object> target;
    ControlsGallery gallery;
};

TEST_F(ControlsGalleryTest, EveryControlIsDrawnAndThePictureIsKept)
{
    auto file = artefactFolder() / "drawn-controls-gallery.png";
    ASSERT_TRUE(gallery.window->writeSnapshot(file));
    EXPECT_TRUE(std::filesystem::file_size(file) > 10000);

    // Rating bar: dividers at 51 … 459, dark under the selection, pale under the pointer
    // up to x 400, plain beyond; the dark fill ends at 334.
    auto& bar = *gallery.rating;
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        auto p = at(inWindow(bar, {51.0 * i + 0.5, 10}).x, inWindow(bar, {0, 10.5}).y);
        if (51 * i < 334)
            EXPECT_TRUE(p.near(150, 159, 138)) << p.r << "," << p.g << "," << p.b;
        else if (51 * i < 400)
            EXPECT_TRUE(p.near(191, 202, 168)) << p.r << "," << p.g << "," << p.b;
        else
            EXPECT_TRUE(p.near(214, 222, 199)) << p.r << "," << p.g << "," << p.b;
    }
    double rowY = inWindow(bar, {0, 10.5}).y;
    EXPECT_TRUE(at(inWindow(bar, {333.5, 0}).x, rowY).near(134, 144, 121));
    EXPECT_TRUE(at(inWindow(bar, {334.5, 0}).x, rowY).near(218, 229, 203));

    // Tab strip: the background ends 16 points below the top; the bar's outline stands
    // in columns 18 and 19.
    Rect strip = gallery.tabs->frame();
    EXPECT_TRUE(at(strip.minX() + 5, strip.maxY() - 17).near(242, 244, 239));
    EXPECT_TRUE(at(strip.minX() + 5, strip.maxY() - 15).near(251, 250, 244));
    auto outline = at(strip.minX() + 18, strip.maxY() - 20);
    auto beside = at(strip.minX() + 19, strip.maxY() - 20);
    EXPECT_TRUE(outline.near(228, 233, 218, 12) || beside.near(228, 233, 218, 12))
        << outline.r << "," << outline.g << "," << outline.b;

    // The selected site is green to its corners.
    auto row = gallery.list->tableView()->rowViewAtRow(1);
    Rect r = row->convertRectToView(row->bounds(), nullptr);
    for (auto [x, y] : {std::pair{r.minX(), r.minY()}, {r.maxX() - 1, r.minY()}, {r.minX(), r.maxY() - 1},
                        {r.maxX() - 1, r.maxY() - 1}})
        EXPECT_TRUE(at(x, y).near(134, 144, 121)) << x << "," << y;

    // The pointers' triangles: the outline at the tip, white inside.
    auto& right = *gallery.hintRight->pointer();
    EXPECT_TRUE(at(inWindow(right, {20, 50}).x, inWindow(right, {20, 50}).y).near(255, 255, 255));
    EXPECT_TRUE(at(inWindow(right, {29.5, 33.8}).x, inWindow(right, {29.5, 33.8}).y).near(240, 240, 240, 8));
    auto& up = *gallery.hintBottom->pointer();
    EXPECT_TRUE(at(inWindow(up, {50, 20}).x, inWindow(up, {50, 20}).y).near(255, 255, 255));

    // The hint's headings are in float.css's green.
    Rect content = gallery.hintRight->content()->convertRectToView(gallery.hintRight->content()->bounds(), nullptr);
    int green = 0;
    for (double y = content.minY(); y < content.maxY(); ++y)
        for (double x = content.minX(); x < content.maxX(); ++x)
            if (auto p = at(x, y); p.g - p.b >= 12 && p.g >= p.r + 4)
                ++green;
    EXPECT_GT(green, 20) << "no heading in the hint's green";
    EXPECT_GT(gallery.hintRight->frame().height(), 60) << "the hint is as tall as its text";
    EXPECT_EQ(gallery.hintRight->alphaValue(), 1);
}

} // namespace

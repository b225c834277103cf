/*
 * Drives the controls gallery in a real GTK window on a private X display. It moves, clicks and
 * types with the xdotool command, then checks both the controls' state and the pixels on screen.
 * SetUp runs in a fixed order: start the X session, register the libraries and controls, reset the
 * shared application, install the GLib loop as the main run loop, open the desktop session, swap
 * in the HTML engine, then build and show the gallery. TearDown drops the gallery and the session,
 * pumps the loop for 20 ms, and puts back the previous engine and run loop. Checks poll with
 * pumpUntil because drawing and input arrive asynchronously.
 */
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <string>

#include "ControlsGallery.h"
#include "XSession.h"
#include "app/controls/Palette.h"
#include "app/controls/QWTextField.h"
#include "app/controls/Registration.h"
#include "lib/conveniences/Registration.h"
#include "lib/layout/Registration.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/desktop/GtkWindowHost.h"
#include "platform/desktop/LitehtmlEngine.h"
#include "platform/foundation/GLibRunLoop.h"
#include "platform/views/Application.h"
#include "platform/web/HtmlEngine.h"

using namespace std::chrono_literals;
using namespace qw;

namespace {

// The gallery in a real GTK window on a private X display, driven with xdotool.
class ControlsOnTheDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Nothing else can run without the X session, so the test stops here and reports the
        // session's failure text.
        ASSERT_TRUE(XSession::shared().start()) << XSession::shared().failure();
        conveniences::registerLibrary();
        layout::registerLibrary();
        app::registerControls();
        platform::Application::resetShared();
        platform::RunLoop::install_main(&loop);
        session = std::make_unique<platform::desktop::DesktopSession>();
        ASSERT_TRUE(session->hasDisplay());
        // install answers the engine it replaces, which is kept so TearDown can restore it.
        previousEngine = platform::HtmlEngine::install(nullptr);
        platform::desktop::LitehtmlEngine::install();
        // actions is handed to the gallery's target, and count() later reads it to see which
        // actions arrived.
        target = makeGalleryTarget(actions);
        gallery = ControlsGallery::build(target, platform::Window::Titled);
        gallery.window->makeKeyAndOrderFront();
    }
    void TearDown() override
    {
        gallery = {};
        session.reset();
        pumpFor(20ms);
        platform::HtmlEngine::install(previousEngine);
        platform::RunLoop::install_main(nullptr);
    }

    platform::desktop::GtkWindowHost* host()
    {
        // Null when the window's host is not a GTK host, which is why the focus check tests host()
        // first.
        return dynamic_cast<platform::desktop::GtkWindowHost*>(gallery.window->host().get());
    }
    // A window point (y up) on the X screen (y down from the top of the 768-high screen).
    std::pair<std::string, std::string> onScreen(platform::Point p)
    {
        platform::Rect f = gallery.window->frame();
        // x adds the window's left edge, and y is flipped: a point 10 up in a window whose minY is
        // 100 lands 768 - 100 - 10 = 658 pixels from the top.
        return {std::to_string(int(f.minX() + p.x)), std::to_string(int(768 - f.minY() - p.y))};
    }
    platform::Point centreOf(const platform::View& v)
    {
        // Converting to a nil view gives window coordinates.
        platform::Rect r = v.convertRectToView(v.bounds(), nullptr);
        return {r.midX(), r.midY()};
    }
    bool xdo(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        // Succeeds only when the command exits with status 0.
        return runCommand(args) == 0;
    }
    bool moveTo(platform::Point p)
    {
        auto [x, y] = onScreen(p);
        return xdo({"mousemove", x, y});
    }
    // The screen's pixel at a window point once it is the expected one (or the last seen
    // after waiting for it), from a screenshot kept under `name`.
    std::array<int, 3> screenPixel(platform::Point p, const char* name, std::array<int, 3> expected)
    {
        std::array<int, 3> seen;
        // Polls every 50 ms for up to patience, taking a fresh screenshot each time. The
        // assignment inside keeps the last pixel seen even when it never matches.
        pumpUntil([&] { return (seen = screenPixel(p, name)) == expected; }, patience, 50ms);
        return seen;
    }
    std::array<int, 3> screenPixel(platform::Point p, const char* name)
    {
        GdkWindow* root = gdk_get_default_root_window();
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
        // {-1, -1, -1} marks a failed capture, and no expected colour matches it.
        if (!shot)
            return {-1, -1, -1};
        // Each capture is saved in the artefact folder, replacing any earlier one with the same
        // name.
        gdk_pixbuf_save(shot, (artefactFolder() / name).c_str(), "png", nullptr, nullptr);
        auto [xs, ys] = onScreen(p);
        // The offset is the row times the rowstride plus the column times the channels per pixel.
        // The point must lie on the screen for this offset to stay inside the pixbuf.
        guchar* px = gdk_pixbuf_get_pixels(shot) + std::stoi(ys) * gdk_pixbuf_get_rowstride(shot) +
                     std::stoi(xs) * gdk_pixbuf_get_n_channels(shot);
        std::array<int, 3> rgb{px[0], px[1], px[2]};
        g_object_unref(shot);
        return rgb;
    }
    int count(const std::string& a) { return int(std::count(actions.begin(), actions.end(), a)); }

    platform::GLibRunLoop loop;
    std::unique_ptr<platform::desktop::DesktopSession> session;
    std::shared_ptr<platform::HtmlEngine> previousEngine;
    std::vector<std::string> actions;
    std::shared_ptr<runtime::Object> target;
    ControlsGallery gallery;
};

TEST_F(ControlsOnTheDesktop, ThePointerAndTheKeysReachTheDrawnControls)
{
    // Keyboard input later needs the focus, so the test waits for it first.
    ASSERT_TRUE(pumpUntil([&] { return host() && host()->hasFocus(); })) << "the gallery never got the focus";
    // Drawn: the rating bar's middle is on the screen, not the root's black.
    const auto [barX, barY] = onScreen(centreOf(*gallery.rating));
    // A nonzero value at the bar's centre shows the window was drawn over the root.
    ASSERT_TRUE(screenShowing("the gallery drawn", [&](const ScreenCapture& shot) { return shot.at(std::stoi(barX), std::stoi(barY)) != 0; }));

    // Hovering the rating bar: the pale fill under the pointer.
    auto& bar = *gallery.rating;
    // The point (300, 39) in the bar's coordinates is converted to the window before moving there,
    // so mousePoint should report x within 1.5 of 300.
    ASSERT_TRUE(moveTo(bar.convertPointToView({300, 39}, nullptr)));
    EXPECT_TRUE(pumpUntil([&] { return bar.mousePoint().has_value(); }));
    EXPECT_NEAR(bar.mousePoint().value_or(platform::Point{}).x, 300, 1.5);
    auto hover = screenPixel(bar.convertPointToView({250, 10}, nullptr), "controls-desktop-hover.png", {218, 229, 203});
    EXPECT_EQ(hover, (std::array<int, 3>{218, 229, 203}));

    // Hovering a sidebar button.
    ASSERT_TRUE(moveTo(centreOf(*gallery.sidebar)));
    EXPECT_TRUE(pumpUntil([&] { return gallery.sidebar->backgroundColor() == app::Palette::SidebarHover; }));

    // Holding a footer button: the pressed colour stays while held; the hand shows.
    auto& button = *gallery.footerButtons.at(0);
    platform::Point face = button.convertPointToView({20, 10}, nullptr);
    ASSERT_TRUE(moveTo(centreOf(button)));
    // The cursor name is added to the failure message.
    EXPECT_TRUE(pumpUntil([&] { return host()->lastCursorName() == "pointer"; })) << host()->lastCursorName();
    ASSERT_TRUE(xdo({"mousedown", "1"}));
    EXPECT_TRUE(pumpUntil([&] { return button.isHighlighted(); }));
    // Read while the button is still held down, so it checks the pressed colour.
    auto held = screenPixel(face, "controls-desktop-pressed.png", {249, 248, 244});
    EXPECT_EQ(held, (std::array<int, 3>{249, 248, 244}));
    EXPECT_EQ(button.backgroundColor(), app::Palette::FooterPressed);
    ASSERT_TRUE(xdo({"mouseup", "1"}));
    // The action fires on release, exactly once.
    EXPECT_TRUE(pumpUntil([&] { return count("get_to_work_action") == 1; }));
    auto released = screenPixel(face, "controls-desktop-released.png", {251, 250, 244});
    EXPECT_EQ(released, (std::array<int, 3>{251, 250, 244}));
    // A point away from the buttons, where the cursor returns to default.
    ASSERT_TRUE(moveTo({630, 110}));
    EXPECT_TRUE(pumpUntil([&] { return host()->lastCursorName() == "default"; })) << host()->lastCursorName();

    // Typing into a padded field goes on after a click on a footer button.
    auto& field = *gallery.field->field();
    field.setStringValue("");
    ASSERT_TRUE(moveTo(centreOf(*gallery.field)));
    ASSERT_TRUE(xdo({"click", "1"}));
    // The click must make the inner field first responder before typing.
    EXPECT_TRUE(pumpUntil([&] { return gallery.window->firstResponder() == &field; }));
    ASSERT_TRUE(xdo({"type", "--delay", "20", "abc"}));
    EXPECT_TRUE(pumpUntil([&] { return field.stringValue() == "abc"; })) << field.stringValue();
    ASSERT_TRUE(moveTo(centreOf(*gallery.footerButtons.at(1))));
    ASSERT_TRUE(xdo({"click", "1"}));
    // Typing after this click still reaches the field, so the footer button does not take first
    // responder.
    EXPECT_TRUE(pumpUntil([&] { return count("stop_early_action") == 1; }));
    ASSERT_TRUE(xdo({"type", "--delay", "20", "def"}));
    EXPECT_TRUE(pumpUntil([&] { return field.stringValue() == "abcdef"; })) << field.stringValue();

    // A click on the rating bar: the value follows x.
    ASSERT_TRUE(moveTo(bar.convertPointToView({307, 39}, nullptr)));
    ASSERT_TRUE(xdo({"click", "1"}));
    EXPECT_TRUE(pumpUntil([&] { return bar.value() == 60; })) << bar.value();
    // A final screenshot kept only as an artefact; the pixel it answers is ignored.
    screenPixel({0, 0}, "controls-on-the-desktop.png");
}

} // namespace

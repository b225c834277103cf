#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <glib.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>

#include "UnframedWindow.h"
#include "XSession.h"

using namespace std::chrono_literals;

namespace {

// A window of the test's own at the screen's top left, 200 × 100: its left half turns a
// shade lighter every 50 ms, as a caret or a running clock changes a screen by itself, and
// its right half is grey.
class ChangingWindow {
public:
    ChangingWindow()
    {
        if (!m_window.open())
            return;
        m_gc = XCreateGC(m_window.display(), m_window.window(), 0, nullptr);
        m_timer = g_timeout_add(50, &ChangingWindow::change, this);
    }
    ~ChangingWindow()
    {
        if (m_timer)
            g_source_remove(m_timer);
        if (m_gc)
            XFreeGC(m_window.display(), m_gc);
    }
    bool open() const { return m_window.open(); }

private:
    static gboolean change(gpointer self)
    {
        auto* changing = static_cast<ChangingWindow*>(self);
        Display* display = changing->m_window.display();
        const ::Window window = changing->m_window.window();
        changing->m_shade = (changing->m_shade + 1) % 256;
        XSetForeground(display, changing->m_gc, changing->m_shade * 0x010101ul);
        XFillRectangle(display, window, changing->m_gc, 0, 0, 100, 100);
        XSetForeground(display, changing->m_gc, 0x808080);
        XFillRectangle(display, window, changing->m_gc, 100, 0, 100, 100);
        XFlush(display);
        return G_SOURCE_CONTINUE;
    }

    UnframedWindow m_window { 0, 0, 200, 100, 0x808080 };
    GC m_gc = nullptr;
    guint m_timer = 0;
    unsigned long m_shade = 0;
};

} // namespace

// A wait for an area's picture ends while the screen keeps changing elsewhere; one for an
// area that keeps changing never does, and fails keeping its last look under the suite's and
// the test's names.
TEST(XSessionWaits, AnAreaIsWaitedForWhileTheScreenChangesElsewhere)
{
    ASSERT_TRUE(XSession::shared().start()) << XSession::shared().failure();
    ChangingWindow window;
    ASSERT_TRUE(window.open());
    const ScreenArea grey { 110, 10, 80, 80 }, changing { 10, 10, 80, 80 };
    const auto shown = areaShowing("the grey half", grey, [](const ScreenCapture& shot) { return shot.at(150, 50) == 0x808080; });
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->at(150, 50), 0x808080u);

    const std::filesystem::path kept
        = artefactFolder() / "never-XSessionWaits-AnAreaIsWaitedForWhileTheScreenChangesElsewhere-the-changing-half-standing-still.png";
    std::filesystem::remove(kept);
    EXPECT_NONFATAL_FAILURE(areaShowing("the changing half standing still", changing, [](const ScreenCapture&) { return true; }, 1500ms),
        "the screen never showed the changing half standing still within 1500 ms");
    EXPECT_TRUE(std::filesystem::exists(kept));
}

// GTK in a test process keeps its connection to the display it opened to the process's end,
// and ends the process at once when that display's X server goes. So a test that asks for
// another display (another size, a compositor) leaves the one GTK uses running beside the
// new one, and a later test that asks for what it is gets it again, with GTK on it.
TEST(XSessionDisplays, TheDisplayGtkUsesStaysRunningAndServesAgainWhenAskedFor)
{
    ASSERT_TRUE(XSession::shared().start()) << XSession::shared().failure();
    const std::string used = XSession::shared().display();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    GdkDisplay* gtkDisplay = gdk_display_open(used.c_str());
    ASSERT_NE(gtkDisplay, nullptr);

    ASSERT_TRUE(XSession::shared().start(true, { 800, 600 })) << XSession::shared().failure();
    EXPECT_NE(XSession::shared().display(), used);
    // GTK's display is still there: its loop turned while the other one started, and turns on.
    pumpFor(200ms);
    gdk_display_sync(gtkDisplay);
    Display* other = XOpenDisplay(used.c_str());
    EXPECT_NE(other, nullptr) << used << " was stopped";
    if (other)
        XCloseDisplay(other);

    ASSERT_TRUE(XSession::shared().start()) << XSession::shared().failure();
    EXPECT_EQ(XSession::shared().display(), used);
    EXPECT_EQ(XSession::shared().size(), ScreenSize {});
    gdk_display_close(gtkDisplay);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramAtNoon.h"

// After our own headers: Xlib defines macros (None, True, False) that clash with them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Where two looks at an area differ, when that is a caret shown in one and hidden in the
// other: a band at most 3 pixels wide and 8 to 40 high. Nothing for any other change (the
// overlay fading, text drawn), or for none.
std::optional<ScreenArea> caretBetween(const ScreenCapture& a, const ScreenCapture& b, const ScreenArea& area)
{
    int left = area.x + area.width, right = -1, topmost = area.y + area.height, bottom = -1;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                topmost = std::min(topmost, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0 || right - left > 2 || bottom - topmost < 7 || bottom - topmost > 39)
        return std::nullopt;
    return ScreenArea { left, topmost, right - left + 1, bottom - topmost + 1 };
}

// How dark an area is: the sum over its pixels of 765 less their three components.
long darkness(const ScreenCapture& shot, const ScreenArea& area)
{
    long sum = 0;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            sum += 765 - shot.red(x, y) - shot.green(x, y) - shot.blue(x, y);
    return sum;
}

// What a small area of the screen shows now, asked of the X server directly: a look at a
// caret's band takes a few milliseconds also on a busy machine, where a look at the whole
// screen may take longer than the caret's phases.
class AreaLook {
public:
    AreaLook() : m_display(XOpenDisplay(XSession::shared().display().c_str())) {}
    ~AreaLook()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    AreaLook(const AreaLook&) = delete;
    AreaLook& operator=(const AreaLook&) = delete;

    std::vector<unsigned long> operator()(const ScreenArea& area) const
    {
        std::vector<unsigned long> pixels;
        if (!m_display)
            return pixels;
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), area.x, area.y, static_cast<unsigned>(area.width),
            static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
        if (!image)
            return pixels;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
        XDestroyImage(image);
        return pixels;
    }

private:
    Display* m_display;
};

// The desktop the window manager keeps the window on, as _NET_WM_DESKTOP says; -1 when the
// window has none (its program withdrew it).
int desktopOf(const std::string& id)
{
    const std::string out = commandOutput({ "xprop", "-id", id, "_NET_WM_DESKTOP" });
    const auto equals = out.find(" = ");
    return equals == std::string::npos ? -1 : std::stoi(out.substr(equals + 3));
}

// The caret of the real program's plan screen, whose task field has the keyboard when the
// overlay shows at launch with nothing planned (ProgramAtNoon.h), on the desktop's
// default settings.
class TextCaretEndToEnd : public ProgramAtNoon {};

} // namespace

// The caret blinks for ten seconds after a key, then rests shown while nobody types, so that
// an overlay left on the screen costs nothing; the next key sets it blinking again.
TEST_F(TextCaretEndToEnd, ThePlanScreensCaretRestsShownTenSecondsAfterAKeyAndBlinksAgainAtTheNext)
{
    launch();
    const std::string id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
    ASSERT_TRUE(panelIs(290));
    // The task field: 40 high, 70 below the plan screen's view, which is 4 inside the panel.
    const int fieldTop = static_cast<int>(panelTopFor(290)) + 4 + 70;
    const ScreenArea field { (screenWidth - 600) / 2 + 10, fieldTop, 580, 40 };

    // A key that changes nothing in the empty field (the caret may have rested already on a
    // slow machine) sets it blinking: two looks differ only in the caret's band.
    const auto key = Clock::now();
    ASSERT_TRUE(pressKeys("End"));
    ScreenCapture before = XSession::shared().capture(), shown;
    std::optional<ScreenArea> caret;
    const auto blinks = [&] {
        ScreenCapture now = XSession::shared().capture();
        caret = caretBetween(before, now, field);
        if (caret)
            shown = darkness(now, *caret) > darkness(before, *caret) ? now : before;
        before = std::move(now);
        return caret.has_value();
    };
    ASSERT_TRUE(pumpUntil(blinks, patience, 50ms)) << "the task field's caret did not blink after a key";

    // Ten seconds after the key it stands still for longer than two cycles, shown: the
    // band, looked at every 20 ms, shows the same.
    const AreaLook look;
    int changes = 0;
    auto lastChange = Clock::now();
    std::vector<unsigned long> band = look(*caret);
    const bool rests = pumpUntil(
        [&] {
            std::vector<unsigned long> now = look(*caret);
            if (now != band) {
                ++changes;
                lastChange = Clock::now();
            }
            band = std::move(now);
            return Clock::now() - lastChange >= 3s;
        },
        patience, 20ms);
    ASSERT_TRUE(rests) << "the caret still blinked " << std::chrono::duration_cast<std::chrono::seconds>(patience).count() << " s on";
    const ScreenCapture rested = XSession::shared().capture();
    EXPECT_TRUE(sameIn(rested, shown, field)) << "the caret rests hidden";
    keepScreen(rested, "caret-plan-screen-resting");
    // Its last change, to shown, comes 9.6 s after the key reached it (a busy machine may
    // draw fewer of the changes before it).
    EXPECT_GE(lastChange - key, 7s) << "it rested after " << changes << " changes";
    EXPECT_GE(changes, 2);

    // The next key wakes it again: the band changes, to hidden.
    ASSERT_TRUE(pressKeys("End"));
    EXPECT_TRUE(pumpUntil([&] { return look(*caret) != band; }, patience, 20ms)) << "the caret did not blink again after a key";
}

// Every showing of the overlay gives the task field the keyboard back, and its caret, which
// had rested while nobody typed, blinks again as in any window that becomes active, then
// rests after the timeout: shown again by Super+Escape after the hot key hid it, after
// another program had the keyboard, and after another desktop was shown.
TEST_F(TextCaretEndToEnd, EveryShowingOfTheOverlaySetsARestingCaretBlinking)
{
    ASSERT_EQ(runCommand({ "wmctrl", "-n", "4" }), 0);
    ASSERT_EQ(runCommand({ "wmctrl", "-s", "0" }), 0);
    launch();
    const std::string id = overlayWindow(pid_);
    ASSERT_FALSE(id.empty()) << "no window of the screen's size";
    ASSERT_TRUE(eventually([&] { return takesKeys(id); }));
    ASSERT_TRUE(panelIs(290));
    const int fieldTop = static_cast<int>(panelTopFor(290)) + 4 + 70;
    const ScreenArea field { (screenWidth - 600) / 2 + 10, fieldTop, 580, 40 };

    // The caret's band: where two looks at the field differ once a key set it blinking.
    ASSERT_TRUE(pressKeys("End"));
    ScreenCapture before = XSession::shared().capture();
    std::optional<ScreenArea> caret;
    ASSERT_TRUE(pumpUntil(
        [&] {
            ScreenCapture now = XSession::shared().capture();
            caret = caretBetween(before, now, field);
            before = std::move(now);
            return caret.has_value();
        },
        patience, 50ms))
        << "the task field's caret did not blink after a key";

    // Whether the band, looked at every 50 ms, stands still for 3 s (longer than two cycles).
    const AreaLook look;
    const auto rests = [&] {
        auto lastChange = Clock::now();
        std::vector<unsigned long> band = look(*caret);
        return pumpUntil(
            [&] {
                std::vector<unsigned long> now = look(*caret);
                if (now != band)
                    lastChange = Clock::now();
                band = std::move(now);
                return Clock::now() - lastChange >= 3s;
            },
            patience, 50ms);
    };
    ASSERT_TRUE(rests()) << "the caret did not rest after the key";
    const ScreenCapture rested = XSession::shared().capture();

    // Another program, ended also when the test stops half way.
    struct Other {
        pid_t pid = -1;
        ~Other() { endProcess(pid); }
    } other;
    std::string another;
    const struct {
        const char* name;
        std::function<bool()> hide;
    } showings[] = {
        { "Super+Escape twice", [&] { return pressKeys("super+Escape") && eventually([&] { return !mapped(id); }); } },
        { "back from another program",
            [&] {
                other.pid = startProcess({ "xmessage", "-name", "another", "Another Program" });
                if (other.pid <= 0)
                    return false;
                // xmessage takes its -name as its title; the overlay hides once it has the keyboard.
                const bool hidden = eventually([&] {
                    std::istringstream ids(commandOutput({ "xdotool", "search", "--onlyvisible", "--name", "^another$" }));
                    if (ids >> another)
                        runCommand({ "xdotool", "windowactivate", another });
                    return !another.empty() && takesKeys(another) && !mapped(id);
                });
                return endProcess(other.pid) && hidden;
            } },
        { "back from another desktop",
            [&] {
                // Hidden by the program, not only out of sight: the window is withdrawn.
                return runCommand({ "xdotool", "set_desktop", "1" }) == 0 && eventually([&] { return desktopOf(id) < 0; })
                    && runCommand({ "xdotool", "set_desktop", "0" }) == 0;
            } },
    };
    for (const auto& showing : showings) {
        SCOPED_TRACE(showing.name);
        ASSERT_TRUE(showing.hide()) << "the overlay did not hide";
        ASSERT_TRUE(pressKeys("super+Escape"));
        ASSERT_TRUE(eventually([&] { return takesKeys(id); })) << "the overlay did not show again with the keyboard";
        // Drawn whole: the field as it rested, or with its caret hidden.
        const auto shown = screenShowing("the task field drawn again", [&](const ScreenCapture& shot) {
            return sameIn(shot, rested, field) || caretBetween(rested, shot, field).has_value();
        });
        ASSERT_TRUE(shown);
        // The band is hidden 0.8 s after the showing and shown again 0.4 s later.
        int changes = 0;
        std::vector<unsigned long> band = look(*caret);
        const auto drawn = Clock::now();
        const bool blinks = pumpUntil(
            [&] {
                std::vector<unsigned long> now = look(*caret);
                if (now != band)
                    ++changes;
                band = std::move(now);
                return changes >= 2;
            },
            9s, 50ms);
        EXPECT_TRUE(blinks) << "the caret changed " << changes << " times in 9 s after the showing";
        std::cout << showing.name << ": the caret's second change came "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - drawn).count() << " ms after the field was drawn\n";
        if (showing.name == showings[0].name)
            keepScreen(*shown, "caret-plan-screen-shown-again");
        ASSERT_TRUE(rests()) << "the caret did not rest again";
    }
}

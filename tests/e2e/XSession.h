#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/display/PrivateDisplay.h"

// What the screen showed at one moment: 0xRRGGBB per pixel, rows from the top.
struct ScreenCapture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    int red(int x, int y) const { return (at(x, y) >> 16) & 0xff; }
    int green(int x, int y) const { return (at(x, y) >> 8) & 0xff; }
    int blue(int x, int y) const { return at(x, y) & 0xff; }
    // Writes it as PNG; false when writing fails.
    bool writePng(const std::filesystem::path& file) const;
};

// The size of the private display's one screen.
struct ScreenSize {
    int width = 1024;
    int height = 768;
    bool operator==(const ScreenSize&) const = default;
};

// The private X display of the end-to-end tests (common/display/PrivateDisplay.h),
// 1024 × 768 with openbox unless asked otherwise. Started once per test process and
// stopped at its end; DISPLAY points to it meanwhile. A start that asks for another
// screen size or window manager than the running display's, or for a compositor it lacks,
// starts a new one. A display that GTK in this process has opened stays running beside
// it (GTK ends the process when its display's X server goes) and serves again the tests
// that ask for what it is.
class XSession {
public:
    static XSession& shared();
    bool start(bool compositor = false, ScreenSize size = {}, WindowManager windowManager = WindowManager::Openbox);
    void stop();
    ScreenSize size() const { return m_size; }
    bool isRunning() const { return m_display->running(); }
    bool hasCompositor() const { return m_display->hasCompositor(); }
    // The screen as it is now (what the compositor made of the windows, when there is one).
    ScreenCapture capture() const;
    const std::string& display() const { return m_display->name(); }
    const std::string& failure() const { return m_display->failure(); }

private:
    std::unique_ptr<PrivateDisplay> m_display = std::make_unique<PrivateDisplay>();
    // The displays that GTK uses, left running while another one serves.
    std::vector<std::unique_ptr<PrivateDisplay>> m_kept;
    ScreenSize m_size;
};

// How long a test waits at most for something a window, the desktop or the program does:
// long enough for a machine whose every core is busy. A test never sleeps for a fixed time
// before it looks: it waits for what it expects, and the wait ends as soon as that holds.
constexpr std::chrono::milliseconds patience { 30000 };

// Runs a command to its end; answers its exit status (-1 when it could not run).
int runCommand(const std::vector<std::string>& argv, std::string* output = nullptr);
// Turns the GLib main context until `done` answers true or the time is up; `done` is asked
// again after each `poll`.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = patience,
    std::chrono::milliseconds poll = std::chrono::milliseconds(2));
// pumpUntil asking every 25 ms: how the test process waits for a private display's parts.
bool pumpingWait(const std::function<bool()>& done, std::chrono::milliseconds limit);
// Whether `done` answers true within the limit (the GLib loop turning meanwhile).
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = patience);
// A part of the screen, in pixels; empty means the whole screen.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
// Whether two pictures show the same in the area.
bool sameIn(const ScreenCapture& a, const ScreenCapture& b, const ScreenArea& area = {});
// Turns it for a while: only where a test drains what is pending before it ends, or
// watches that something does not happen.
void pumpFor(std::chrono::milliseconds time);
// The folder for screenshots and other artefacts, beside the test executable.
std::filesystem::path artefactFolder();

// A step that acts on something the screen shows (clicks a button it found, reads a row, a
// title, a box) first waits until the screen shows what the test expects there: never the
// first picture after a change, which may still show the screen before it, or the program
// half way through drawing the next one.
//
// The screen once `shows` answers true for two looks 100 ms apart, each looking afresh;
// nothing when that has not come within `limit`: then the test fails saying that `what`
// never showed, and the last look is kept among the artefacts
// (never-<suite>-<test>-<what>.png).
std::optional<ScreenCapture> screenShowing(const std::string& what, const std::function<bool(const ScreenCapture&)>& shows,
    std::chrono::milliseconds limit = patience);
// The screen once `shows` answers true and the area is the same in two looks 100 ms apart:
// what is drawn there has ended its fades and redraws. The area is one that the program does
// not change by itself (no caret, no running clock), and never the whole screen: a step
// never waits for the whole screen to stand still. Nothing, and the test fails as for
// screenShowing, when that has not come within `limit`.
std::optional<ScreenCapture> areaShowing(const std::string& what, const ScreenArea& area,
    const std::function<bool(const ScreenCapture&)>& shows, std::chrono::milliseconds limit = patience);
// The screen once the area shows a picture other than `before` there, the same in two looks
// 100 ms apart (areaShowing): what an action changes in an area the program does not change
// by itself.
std::optional<ScreenCapture> areaChanged(const std::string& what, const ScreenCapture& before, const ScreenArea& area,
    std::chrono::milliseconds limit = patience);
// The test fails saying that `what` never showed within `limit`, and keeps the last look.
void screenNeverShowed(const std::string& what, const ScreenCapture& last, std::chrono::milliseconds limit);
// What `find` finds on the screen (a button's place, a row) once it finds the same in two
// looks 100 ms apart: what is still moving or being drawn is not taken. Nothing when that
// has not come within `limit`, and the test fails as for screenShowing.
template <class Find>
auto foundOnScreen(const std::string& what, const Find& find, std::chrono::milliseconds limit = patience)
    -> decltype(find(std::declval<const ScreenCapture&>()))
{
    using Found = decltype(find(std::declval<const ScreenCapture&>()));
    Found found, before;
    ScreenCapture shot;
    const bool seen = pumpUntil(
        [&] {
            shot = XSession::shared().capture();
            before = std::move(found);
            found = find(shot);
            return found && before && *found == *before;
        },
        limit, std::chrono::milliseconds(100));
    if (seen)
        return found;
    screenNeverShowed(what, shot, limit);
    return Found();
}

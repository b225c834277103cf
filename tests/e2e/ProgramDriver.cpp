/*
 * Drives the real program from outside as a person would: it launches the program in a home of its
 * own with a log, ends it with SIGTERM and then SIGKILL, and waits for expected states through
 * `within`, which polls a check until a limit. Window state and pointer or key input go through
 * xdotool and xwininfo run as commands. Chords sent back to back and selection reads instead open
 * their own short Xlib connection. Screen checks read captured pixels at fixed offsets from a
 * view's or panel's edges, matching exact colours or counting pixels that stray from a fill.
 */
#include "ProgramDriver.h"

#include "common/EndpointTurn.h"
#include "common/display/Processes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

using namespace std::chrono_literals;

std::string programPath()
{
    // A non-empty answer is the reason no turn could be had; the failure is recorded but the path
    // is still returned, so the test carries on.
    const std::string failure = qw::testing::takeEndpointTurn();
    if (!failure.empty())
        ADD_FAILURE() << "no turn on the endpoint's port: " << failure;
    return QW_PROGRAM;
}

pid_t launchProgram(const std::filesystem::path& home, const std::optional<std::string>& zone, ProcessGroup group)
{
    // The test's own session bus and folders stay out.
    std::vector<std::string> changes = homeEnvironment(home);
    changes.push_back("DBUS_SESSION_BUS_ADDRESS");
    // With no zone, no TZ entry is added.
    if (zone)
        changes.push_back("TZ=" + *zone);
    return startProcess({ programPath() }, changes, home / "program.log", -1, group);
}

std::string mainThreadStallLibrary() { return QW_MAIN_THREAD_STALL; }

std::string programLog(const std::filesystem::path& home)
{
    std::ifstream log(home / "program.log");
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}

bool endProcess(pid_t pid, std::chrono::milliseconds limit)
{
    // Returns without signalling when the pid is not positive, or when waitpid either reaps an
    // already ended child now or fails.
    if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0)
        return true;
    kill(pid, SIGTERM);
    // exitStatus polls waitpid until the limit, so a true answer here means the child is already
    // reaped.
    if (exitStatus(pid, limit))
        return true;
    kill(pid, SIGKILL);
    // The blocking wait reaps the killed child, so no zombie is left behind.
    waitpid(pid, nullptr, 0);
    ADD_FAILURE() << "process " << pid << " did not end within " << limit.count() << " ms of SIGTERM and was killed";
    return false;
}

bool catchesTerm(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    // SigCgt is a hex mask of the signals with a handler, where bit n-1 stands for signal n. With
    // SIGTERM 15, a mask of 4000 has bit 14 set, so it answers true. A missing file or line
    // answers false.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

std::optional<int> exitStatus(pid_t pid, std::chrono::milliseconds limit)
{
    std::optional<int> result;
    within(limit, [&] {
        int status = 0;
        // Only the first successful waitpid gets the status, because a reaped child cannot be
        // asked again.
        if (waitpid(pid, &status, WNOHANG) != pid)
            return false;
        // A signal-ended process maps to 128 plus the signal, so SIGKILL (9) gives 137.
        result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    });
    return result;
}

std::optional<std::chrono::milliseconds> within(std::chrono::milliseconds limit, const std::function<bool()>& done,
    std::chrono::milliseconds poll)
{
    const auto start = std::chrono::steady_clock::now();
    if (!pumpUntil(done, limit, poll))
        return std::nullopt;
    // The elapsed time counts from before the first poll.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

bool logged(const std::filesystem::path& home, const std::string& text)
{
    return programLog(home).find(text) != std::string::npos;
}

std::string commandOutput(const std::vector<std::string>& argv)
{
    std::string out;
    // runCommand's own result is not looked at; the output is whatever it collected.
    runCommand(argv, &out);
    return out;
}

std::string overlayWindow(pid_t pid)
{
    const ScreenSize screen = XSession::shared().size();
    // The overlay is recognised only by xwininfo reporting the screen's exact width and height
    // text.
    const std::string width = "Width: " + std::to_string(screen.width);
    const std::string height = "Height: " + std::to_string(screen.height);
    std::string found;
    within(
        patience,
        [&] {
            // Every poll lists all windows of the pid afresh, and the first one of screen size
            // wins.
            std::istringstream ids(commandOutput({ "xdotool", "search", "--pid", std::to_string(pid) }));
            for (std::string id; ids >> id;) {
                const std::string info = commandOutput({ "xwininfo", "-id", id });
                if (info.find(width) != std::string::npos && info.find(height) != std::string::npos) {
                    found = id;
                    return true;
                }
            }
            return false;
        },
        50ms);
    return found;
}

bool mapped(const std::string& id)
{
    return commandOutput({ "xwininfo", "-id", id }).find("Map State: IsViewable") != std::string::npos;
}

bool active(const std::string& id)
{
    std::string out = commandOutput({ "xdotool", "getactivewindow" });
    // xdotool ends its id with a newline. Both it and xdotool search print decimal ids, so the
    // trimmed strings compare directly.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out == id;
}

bool focused(const std::string& id)
{
    std::string out = commandOutput({ "xdotool", "getwindowfocus" });
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out == id;
}

bool takesKeys(const std::string& id) { return mapped(id) && active(id) && focused(id); }

namespace {

// Only visible windows are searched, and --name matches against each window's title.
const std::vector<std::string> quitQuestionSearch { "xdotool", "search", "--onlyvisible", "--name", "Are you sure you want to quit Quindleway" };

} // namespace

std::string quitQuestionShown()
{
    std::string question;
    within(patience, [&] {
        std::istringstream ids(commandOutput(quitQuestionSearch));
        // Extraction fails on empty output, so polling goes on until an id comes; that id is kept
        // in `question`.
        return static_cast<bool>(ids >> question);
    });
    return question;
}

bool quitQuestionShowing() { return !commandOutput(quitQuestionSearch).empty(); }

bool moveMouse(double x, double y)
{
    return runCommand({ "xdotool", "mousemove", std::to_string(std::lround(x)), std::to_string(std::lround(y)) }) == 0;
}

bool click() { return runCommand({ "xdotool", "click", "1" }) == 0; }

bool click(double x, double y)
{
    // The click happens even if the move failed; the answer is true only when both succeeded.
    const bool moved = moveMouse(x, y);
    return click() && moved;
}

bool pressButton() { return runCommand({ "xdotool", "mousedown", "1" }) == 0; }

bool releaseButton() { return runCommand({ "xdotool", "mouseup", "1" }) == 0; }

bool pressKeys(const std::string& keys) { return runCommand({ "xdotool", "key", keys }) == 0; }

bool typeText(const std::string& text, std::chrono::milliseconds delay)
{
    return runCommand({ "xdotool", "type", "--delay", std::to_string(delay.count()), text }) == 0;
}

bool sendKeysAtOnce(const std::vector<std::string>& steps)
{
    Display* display = XOpenDisplay(XSession::shared().display().c_str());
    if (!display)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    bool sent = XTestQueryExtension(display, &event, &error, &major, &minor);
    for (const std::string& step : steps) {
        if (!sent)
            break;
        // The first character says press (+) or release (-). `super` is changed to `Super_L`
        // because XStringToKeysym needs a keysym name.
        std::string name = step.substr(1);
        if (name == "super")
            name = "Super_L";
        const KeySym keysym = XStringToKeysym(name.c_str());
        const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
        // An unknown name or a leading character other than + or - stops the loop with false,
        // after the earlier steps were already sent.
        sent = code != 0 && (step[0] == '+' || step[0] == '-')
            && XTestFakeKeyEvent(display, code, step[0] == '+' ? True : False, CurrentTime);
    }
    // XSync flushes the fake events and waits until the server has handled them, before the
    // connection closes.
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

void keepScreen(const ScreenCapture& shot, const std::string& name)
{
    EXPECT_TRUE(shot.writePng(artefactFolder() / (name + ".png"))) << name << ".png not written";
}

ScreenCapture screenshot(const std::string& name)
{
    ScreenCapture shot = XSession::shared().capture();
    EXPECT_FALSE(shot.empty()) << "no picture of the screen for " << name;
    keepScreen(shot, name);
    return shot;
}

bool pointAtRowForItsTimer(double viewLeft, double rowTop)
{
    // The pointer rests inside the row, which is what makes the button appear.
    moveMouse(viewLeft + 300, rowTop + 25);
    // These are the button's expected top-left corner; the scan below covers 22 columns by 25 rows
    // from it.
    const int left = static_cast<int>(std::lround(viewLeft + 552)), top = static_cast<int>(std::lround(rowTop + 9));
    // The row's fill shows between the name's view (to 544) and the button.
    const auto button = foundOnScreen("the row's timer button", [&](const ScreenCapture& shot) -> std::optional<std::vector<std::uint32_t>> {
        const std::uint32_t fill = shot.at(left - 5, top + 12);
        std::vector<std::uint32_t> pixels;
        int ink = 0;
        for (int y = top; y < top + 25; ++y)
            for (int x = left; x < left + 22; ++x) {
                const std::uint32_t p = shot.at(x, y);
                pixels.push_back(p);
                for (int shift : { 0, 8, 16 })
                    if (std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((fill >> shift) & 0xff)) > 40) {
                        ++ink;
                        break;
                    }
            }
        // The answer is the region's pixels rather than a flag, so it changes whenever any pixel
        // of the button still changes.
        return ink > 15 ? std::optional(pixels) : std::nullopt;
    });
    return button.has_value();
}

int panelBoxTop(const ScreenCapture& shot, int x)
{
    // Scanning stops 3 rows before the bottom so that y + 2 stays inside the picture. For example,
    // if rows 120 to 122 are the first run of white or 0xf9f8f4 at x, the answer is 120.
    for (int y = 40; y < shot.height - 3; ++y) {
        bool box = true;
        for (int dy = 0; dy < 3 && box; ++dy)
            box = shot.at(x, y + dy) == 0xffffff || shot.at(x, y + dy) == 0xf9f8f4;
        if (box)
            return y;
    }
    return -1;
}

bool panelBoxAt(double line, int x, int slack)
{
    int last = -1;
    const bool shown = screenShowing("the panel's box from the line " + std::to_string(static_cast<int>(line)), [&](const ScreenCapture& shot) {
        last = panelBoxTop(shot, x);
        return std::abs(last - line) <= slack;
    }).has_value();
    if (!shown)
        ADD_FAILURE() << "the panel's box starts at " << last << ", not at " << line;
    return shown;
}

std::optional<int> sidebarIn(const ScreenCapture& shot, int panelLeft)
{
    const int box = panelBoxTop(shot, panelLeft + 340);
    // The box must carry the sidebar's fill 2 rows in; a white box is the panel without the
    // sidebar.
    if (box < 0 || shot.at(panelLeft + 340, box + 2) != 0xf9f8f4)
        return std::nullopt;
    // For a box at 200 this samples row 275, through the first button's text. More than 10 of
    // those 120 pixels with green below 200 count as writing.
    const int today = box + 48 + 27;
    int ink = 0;
    for (int x = panelLeft + 340; x < panelLeft + 460; ++x)
        ink += shot.green(x, today) < 200;
    // The box sits 4 inside the panel, so 4 above it is the panel's top.
    return ink > 10 ? std::optional(box - 4) : std::nullopt;
}

std::optional<int> sidebarShown(int panelLeft)
{
    return foundOnScreen("the sidebar", [&](const ScreenCapture& shot) { return sidebarIn(shot, panelLeft); });
}

bool sidebarGone(int panelLeft)
{
    return screenShowing("the sidebar gone", [&](const ScreenCapture& shot) { return !sidebarIn(shot, panelLeft); }).has_value();
}

int footerButtons(const ScreenCapture& shot, double viewLeft, double footerTop)
{
    const int top = static_cast<int>(std::floor(footerTop)), x0 = static_cast<int>(viewLeft) + 10;
    // No footer there: not its fill (or a pressed button's) under a darker top line, which,
    // at a fraction of a pixel, is spread lighter over two rows.
    const std::uint32_t fill = shot.at(x0, top + 5);
    // The fill 5 rows down must be one of the two footer fills. The darkest green over the three
    // rows around the top must be 244 or less, which shows a top line is there.
    if ((fill != 0xfbfaf4 && fill != 0xf9f8f4) || std::min({ shot.green(x0, top - 1), shot.green(x0, top), shot.green(x0, top + 1) }) > 244)
        return 0;
    const int y = top + 5;
    int parts = 0;
    bool inLine = false;
    for (int x = x0; x < static_cast<int>(viewLeft) + 582; ++x) {
        // Each run of near-(230, 230, 230) pixels along the row is one divider. Two runs give 3
        // buttons; with no divider the answer is 1.
        const bool line = std::abs(shot.red(x, y) - 230) <= 6 && std::abs(shot.green(x, y) - 230) <= 6 && std::abs(shot.blue(x, y) - 230) <= 6;
        parts += line && !inLine;
        inLine = line;
    }
    return parts + 1;
}

bool footerShows(int buttons, double viewLeft, double footerTop)
{
    return screenShowing("the footer with " + std::to_string(buttons) + " buttons",
        [&](const ScreenCapture& shot) { return footerButtons(shot, viewLeft, footerTop) == buttons; })
        .has_value();
}

namespace {

std::string selectionText(const char* selection)
{
    Display* display = XOpenDisplay(XSession::shared().display().c_str());
    if (!display)
        return {};
    // The unmapped 1 × 1 window exists only to receive SelectionNotify and to hold the converted
    // property.
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "QW_SELECTION", False);
    XConvertSelection(display, XInternAtom(display, selection, False), utf8, property, window, CurrentTime);
    XFlush(display);
    std::string text;
    bool answered = false;
    // The owner answers from its own loop: asked again every 20 ms for up to 5 s.
    within(5s, [&] {
        XEvent event;
        while (XCheckTypedWindowEvent(display, window, SelectionNotify, &event)) {
            answered = true;
            // A None property means there is no owner or the owner refused; the answer stays ""
            // but polling ends.
            if (event.xselection.property == None)
                return true;
            Atom type = None;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            // The length is counted in 32-bit units. Passing True deletes the property after it is
            // read. For 8-bit data, `items` is the byte count.
            if (XGetWindowProperty(display, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items, &left, &data)
                    == Success
                && data) {
                text.assign(reinterpret_cast<const char*>(data), items);
                XFree(data);
            }
        }
        // Polling ends at the first notification; with none within 5 s, the text stays "".
        return answered;
    });
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return text;
}

} // namespace

std::string primarySelection() { return selectionText("PRIMARY"); }

std::string clipboardText() { return selectionText("CLIPBOARD"); }

#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// The window managers a private display can run: what depends on the window manager is
// tried under two, so that a rule tuned to one of them is caught.
enum class WindowManager { Openbox, Fluxbox };
// "openbox", "fluxbox": also the name of its program.
const char* nameOf(WindowManager windowManager);
// How a test that runs under each window manager names it.
inline void PrintTo(WindowManager windowManager, std::ostream* out) { *out << nameOf(windowManager); }

class TempFolder;

// What a private display is made of.
struct DisplayOptions {
    int width = 1024;
    int height = 768;
    // xcompmgr, plain: its options for shadows and fades would change pixels.
    bool compositor = false;
    // Without it the X server has no MIT-SCREEN-SAVER extension, hence no idle time.
    bool screenSaver = true;
    WindowManager windowManager = WindowManager::Openbox;
};

// A private X display: Xvfb (24 bits) on a display number it picks itself, optionally
// with a compositor, and a window manager (openbox unless asked otherwise; both follow
// the desktop conventions, EWMH, and have several desktops). Each
// part is waited for until it is ready; `start` leaves this process's DISPLAY alone
// (`name` tells it). Stopped with the object.
class PrivateDisplay {
public:
    // Asks `done` until it answers true or the limit has passed; answers whether it did.
    using Wait = std::function<bool(const std::function<bool()>& done, std::chrono::milliseconds limit)>;
    // Asks every 25 ms, sleeping between.
    static bool sleepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

    PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;
    ~PrivateDisplay();

    // False, with `failure` saying what did not start, when a part was not ready within
    // the limit; what had started is stopped then.
    bool start(const DisplayOptions& options, std::chrono::milliseconds limit = std::chrono::seconds(30),
        const Wait& wait = sleepUntil);
    void stop();
    bool running() const { return m_server > 0 && m_windowManager > 0; }
    bool hasCompositor() const { return m_compositor > 0; }
    const DisplayOptions& options() const { return m_options; }
    // ":N"
    const std::string& name() const { return m_name; }
    const std::string& failure() const { return m_failure; }
    pid_t server() const { return m_server; }

private:
    pid_t m_server = -1;
    pid_t m_compositor = -1;
    pid_t m_windowManager = -1;
    // The home the window manager keeps its settings in, when it needs one of its own.
    std::unique_ptr<TempFolder> m_windowManagerHome;
    DisplayOptions m_options;
    std::string m_name;
    std::string m_failure;
};

#include "PrivateDisplay.h"

#include <unistd.h>

#include <X11/Xlib.h>

#include <thread>

#include "Processes.h"
#include "model/TempFolder.h"

#include <fstream>

const char* nameOf(WindowManager windowManager)
{
    return windowManager == WindowManager::Fluxbox ? "fluxbox" : "openbox";
}

PrivateDisplay::PrivateDisplay() = default;

PrivateDisplay::~PrivateDisplay() { stop(); }

bool PrivateDisplay::sleepUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return true;
}

bool PrivateDisplay::start(const DisplayOptions& options, std::chrono::milliseconds limit, const Wait& wait)
{
    stop();
    m_options = options;
    m_failure.clear();
    std::vector<std::string> server { "Xvfb", "-screen", "0",
        std::to_string(options.width) + "x" + std::to_string(options.height) + "x24", "-nolisten", "tcp", "-noreset" };
    if (!options.screenSaver)
        server.insert(server.end(), { "-extension", "MIT-SCREEN-SAVER" });
    // Xvfb writes the display number it chose to the given descriptor once it is ready.
    // Servers starting at the same moment (tests run side by side) can choose the same
    // free number, and all but one then end: another try chooses again.
    std::string number;
    for (int attempt = 0; attempt < 5 && number.empty(); ++attempt) {
        int fds[2];
        if (pipe(fds) != 0) {
            m_failure = "no pipe";
            return false;
        }
        std::vector<std::string> argv = server;
        argv.insert(argv.begin() + 1, { "-displayfd", std::to_string(fds[1]) });
        m_server = startProcess(argv, {}, {}, fds[1]);
        close(fds[1]);
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty()) {
            stopProcess(m_server);
            m_server = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50 + 100 * attempt));
        }
    }
    if (number.empty()) {
        m_failure = "Xvfb did not start";
        return false;
    }
    m_name = ":" + number;
    const std::vector<std::string> here { "DISPLAY=" + m_name, "WAYLAND_DISPLAY" };
    if (options.compositor) {
        m_compositor = startProcess({ "xcompmgr" }, here);
        // Ready once it owns the compositing manager selection of the screen.
        bool owned = false;
        if (Display* display = XOpenDisplay(m_name.c_str())) {
            const Atom selection = XInternAtom(display, "_NET_WM_CM_S0", False);
            owned = wait([&] { return XGetSelectionOwner(display, selection) != None; }, limit);
            XCloseDisplay(display);
        }
        if (!owned) {
            m_failure = "xcompmgr did not start";
            stop();
            return false;
        }
    }
    std::vector<std::string> environment = here;
    std::vector<std::string> windowManager { "openbox", "--sm-disable" };
    if (options.windowManager == WindowManager::Fluxbox) {
        // Fluxbox keeps its settings in the home. Its first run writes its defaults there,
        // whose style asks for a wallpaper; without a program to set one, it says so in an
        // xmessage window that takes the keyboard and outlives the display. A style without
        // a wallpaper starts with nothing of the kind.
        m_windowManagerHome = std::make_unique<TempFolder>();
        std::filesystem::create_directories(m_windowManagerHome->path() / ".fluxbox");
        std::ofstream(m_windowManagerHome->path() / ".fluxbox" / "init")
            << "session.configVersion: 13\nsession.styleFile: /usr/share/fluxbox/styles/BlueFlux\n";
        environment.push_back("HOME=" + m_windowManagerHome->path().string());
        windowManager = { "fluxbox" };
    }
    m_windowManager = startProcess(windowManager, environment);
    // The window manager is ready once it answers as one.
    if (wait([&] { return runProcess({ "wmctrl", "-m" }, here) == 0; }, limit))
        return true;
    m_failure = std::string(nameOf(options.windowManager)) + " did not start";
    stop();
    return false;
}

void PrivateDisplay::stop()
{
    for (pid_t* pid : { &m_windowManager, &m_compositor, &m_server }) {
        stopProcess(*pid, std::chrono::milliseconds(1000));
        *pid = -1;
    }
    m_windowManagerHome.reset();
}

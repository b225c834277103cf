#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A private X display for the end-to-end tests: Xvfb on a display number it picks
// itself, with openbox as the window manager (EWMH, several desktops). Started once per
// test process and stopped at its end; DISPLAY points to it meanwhile.
class XSession {
public:
    static XSession& shared();
    bool start();
    void stop();
    bool isRunning() const { return m_xvfb > 0 && m_wm > 0; }
    const std::string& display() const { return m_display; }
    const std::string& failure() const { return m_failure; }

private:
    pid_t m_xvfb = -1;
    pid_t m_wm = -1;
    std::string m_display;
    std::string m_failure;
};

// Runs a command to its end; answers its exit status (-1 when it could not run).
int runCommand(const std::vector<std::string>& argv, std::string* output = nullptr);
// Turns the GLib main context until `done` answers true or the time is up.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
// Turns it for a while.
void pumpFor(std::chrono::milliseconds time);
// The folder for screenshots and other artefacts, beside the test executable.
std::filesystem::path artefactFolder();

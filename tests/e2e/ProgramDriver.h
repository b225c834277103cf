#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "XSession.h"
#include "common/display/Processes.h"

// Starting the real program on the private display and driving it as a person would:
// windows found and watched with xwininfo, the mouse and the keyboard through xdotool.
//
// A test never sleeps for a fixed time before it looks: it waits for what it expects (a
// window mapped, the screen drawn, a row stored, a line logged) with `within` or
// `eventually`, up to `patience` (XSession.h). Waiting turns the test's own GLib loop, so
// that windows of the test process draw meanwhile.

// The real program's path. Asking for it takes the endpoint's turn (common/EndpointTurn.h)
// for the test that runs, which gives it back when it ends: every test that starts the
// program asks here, so that none starts it beside another one's in the same network
// namespace. A turn that cannot be had fails the test saying why.
std::string programPath();
// Starts the program in a home of its own: HOME and the XDG folders point into `home`
// and, when a zone is given, TZ names it (otherwise the program keeps the test's TZ).
// What it writes goes to program.log in the home. Answers its process id.
pid_t launchProgram(const std::filesystem::path& home, const std::optional<std::string>& zone = std::nullopt,
    ProcessGroup group = ProcessGroup::Shared);
// The library that, preloaded into the program (LD_PRELOAD), stalls the thread that gets
// SIGUSR2 for three seconds (MainThreadStall.c).
std::string mainThreadStallLibrary();
// What the programs started in `home` wrote so far.
std::string programLog(const std::filesystem::path& home);
// Ends a process that still runs: SIGTERM, then SIGKILL when it has not ended within
// the limit, which fails the test saying so. Answers whether it ended by itself.
bool endProcess(pid_t pid, std::chrono::milliseconds limit = std::chrono::milliseconds(15000));
// Whether the process has its handler for SIGTERM in place (it ends cleanly on one from then on).
bool catchesTerm(pid_t pid);
// The exit status within the time (128 + the signal when a signal ended it), or nothing
// while it still runs.
std::optional<int> exitStatus(pid_t pid, std::chrono::milliseconds limit);

// Asks `done` every `poll` (turning the GLib loop between) until it answers true; answers
// how long it took, or nothing after `limit`.
std::optional<std::chrono::milliseconds> within(std::chrono::milliseconds limit, const std::function<bool()>& done,
    std::chrono::milliseconds poll = std::chrono::milliseconds(20));
// Whether the programs started in `home` logged the text.
bool logged(const std::filesystem::path& home, const std::string& text);

// What a command wrote to its output ("" when it could not run).
std::string commandOutput(const std::vector<std::string>& argv);
// The window of the process `pid` that is as large as the screen, once it exists; ""
// when none has come within `patience`.
std::string overlayWindow(pid_t pid);
// Whether the window is mapped and its ancestors too.
bool mapped(const std::string& id);
// Whether the window manager names the window as the active one.
bool active(const std::string& id);
// Whether the keyboard's input goes to the window.
bool focused(const std::string& id);
// Mapped, active and with the keyboard: keys pressed now reach it.
bool takesKeys(const std::string& id);

// The pointer moved to a point of the screen (rounded to the nearest pixel).
bool moveMouse(double x, double y);
// A click of the first button where the pointer is, or after moving it to a point.
bool click();
bool click(double x, double y);
// The first button pressed and released where the pointer is.
bool pressButton();
bool releaseButton();
// A key or a chord as xdotool names it ("Return", "super+Escape"), pressed and released.
bool pressKeys(const std::string& keys);
// Text typed with a pause between its keys.
bool typeText(const std::string& text, std::chrono::milliseconds delay);
// Keys pressed ("+super") and let go ("-super"), named as xdotool names them, sent to the
// server back to back in one go, with no pause between them (xdotool waits between keys).
bool sendKeysAtOnce(const std::vector<std::string>& steps);

// The window of Ctrl+Q's question (its dialog's title is its message) once it shows, or ""
// when it has not come within the patience.
std::string quitQuestionShown();
// Whether Ctrl+Q's question shows now.
bool quitQuestionShowing();

// The text of the primary selection (what a person selected last), "" when there is none.
std::string primarySelection();
// The text of the clipboard (what a person copied last), "" when there is none.
std::string clipboardText();

// Keeps a picture of the screen as <name>.png among the artefacts.
void keepScreen(const ScreenCapture& shot, const std::string& name);
// The screen now, kept as <name>.png among the artefacts.
ScreenCapture screenshot(const std::string& name);


// Home's row whose top is at `rowTop`, in a screen's view whose left is `viewLeft`, pointed
// at (300 into it) until its timer button, which shows while the row is pointed at, stands
// there whole (22 × 25, 552 into the row and 9 below its top, the same in two looks): a
// click there then reaches it. False, and the test fails, when it did not show.
bool pointAtRowForItsTimer(double viewLeft, double rowTop);

// The panel's box (white, or the sidebar's fill) is 4 inside the panel, which is 600 wide:
// the first line from the top, from line 40 on, where the column x turns to it for 3 lines
// (-1 when none does).
int panelBoxTop(const ScreenCapture& shot, int x);
// Whether the box starts at `line` (within `slack`) at the column x, once the screen shows
// it so in two looks; the test fails saying where it starts when it does not.
bool panelBoxAt(double line, int x, int slack = 1);
// The sidebar of the panel whose left edge is at `panelLeft`, once the screen shows it: the
// fill of its buttons (249, 248, 244) from the box's top on at 340 into the panel, and
// "Today" written on the first of them (280 × 55 at the right, 48 below the box's top).
// Answers the panel's top; nothing, and the test fails, when it did not come.
std::optional<int> sidebarShown(int panelLeft);
// The panel's top when the screen shows that sidebar.
std::optional<int> sidebarIn(const ScreenCapture& shot, int panelLeft);
// Whether the screen no longer shows that sidebar (a button of it pressed), once it shows
// so in two looks; the test fails saying so when it still does.
bool sidebarGone(int panelLeft);
// How many buttons the footer of a screen's view shows: the footer, 55 high from
// `footerTop` across the view's 592 points from `viewLeft`, parts its buttons with lines
// of (230, 230, 230) from its top line, of the same grey, down. 0 where there is no footer.
int footerButtons(const ScreenCapture& shot, double viewLeft, double footerTop);
// Whether the footer shows that many buttons, once the screen shows it so in two looks: how
// the session screens (the start form 1, the running screen 3, the finished one 2) are
// told apart; the test fails saying so when it does not.
bool footerShows(int buttons, double viewLeft, double footerTop);

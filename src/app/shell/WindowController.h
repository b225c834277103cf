#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/activity/WatchedIdleTime.h"
#include "app/day/BackgroundWriteLog.h"
#include "platform/foundation/NotificationObserver.h"
#include "platform/foundation/TimerHandle.h"
#include "runtime/Object.h"

namespace qw::platform {
class View;
}

namespace qw::app {

class ActivityState;
class MenuBarIconController;
class PanelController;
class QuinWindow;

// The overlay: a full-screen, white, 90 %-opaque window over the primary screen that
// holds the panel of screens. It is shown (a 0.15 s fade in, the application active,
// the window key at the floating level) and hidden (a 0.2 s fade out, the application
// hidden 200 ms later) by Super+Escape, the status menu, sleep and wake, the screens,
// and by itself from the one-second check loop: after the idle time, the interval since
// the last hiding, or a distraction the local endpoint reported; never while another
// program's window is full screen, nor before the do-not-show time. One lives for the
// whole process ($WINDOW_CONTROLLER). Main thread only, but for the activity state,
// which the endpoint's threads share.
class WindowController : public runtime::Object {
public:
    explicit WindowController(runtime::Class& cls);
    ~WindowController() override;
    static runtime::Class& classObject();
    // Builds everything in order and shows the overlay (`new:` with the menu-bar item).
    // The activity state is made on the installed idle reader unless one is given.
    static std::shared_ptr<WindowController> make(std::shared_ptr<MenuBarIconController> menuBar,
        std::shared_ptr<ActivityState> activity = nullptr);

    // Showing and hiding.
    void activateQuin(bool prevent = false);
    bool deactivateQuin();
    void finishDeactivateQuin();
    void toggleQuin();
    void preventFutureSwitch();
    void requestAnalyticsPermission();

    // Sizes: the primary screen's, the panel's place on it.
    void calculateWindowDimensions();
    void updateWindowDimensions();
    void displayChanged() { updateWindowDimensions(); }

    // Observers.
    void machineDidWake() { activateQuin(); }
    void screenChange();
    void setMenuBarController(std::shared_ptr<MenuBarIconController> menuBar);

    // The check loop: one tick a second for the life of the process.
    void checkLoop();
    void tick();
    void trackPlanning();
    // Whether every input of the user reaches the program: the overlay has the keyboard
    // and covers every screen, so that the pointer can move nowhere else.
    bool seesAllInput() const;

    bool activated() const { return m_activated; }
    bool isFullScreen() const { return m_isFullScreen; }
    bool shouldPreventFutureSwitch() const { return m_shouldPreventFutureSwitch; }
    // When the overlay was last hidden and when it started, on the elapsed-time clock.
    std::optional<double> lastDeactivated() const { return m_lastDeactivated; }
    double launchedAt() const { return m_launchedAt; }
    double screen_width() const { return m_screenWidth; }
    double screen_height() const { return m_screenHeight; }
    double panel_width() const { return m_panelWidth; }
    double panel_height() const { return m_panelHeight; }
    double panel_left() const { return m_panelLeft; }
    double panel_top() const { return m_panelTop; }
    const std::shared_ptr<ActivityState>& activity() const { return m_activity; }
    const std::shared_ptr<QuinWindow>& window() const { return m_window; }
    const std::shared_ptr<platform::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<PanelController>& panelViewController() const { return m_panelViewController; }
    const std::shared_ptr<MenuBarIconController>& menuBarController() const { return m_menuBarController; }

    // The consent question's texts (the sentence naming the support address is left
    // out while there is none).
    static constexpr const char* ConsentMessage = "Will you help improve Quindleway?";
    static std::string consentInformativeText(const std::string& supportEmail);

private:
    void initialize(std::shared_ptr<MenuBarIconController> menuBar, std::shared_ptr<ActivityState> activity);
    void initDatePicker();
    void initFloatbox();
    void initWorkSessions();
    void buildWindow();
    void buildPanel();
    void initHotkey();
    void initActivateOnAwake();
    void initFullScreenCheck();
    bool deferWhileModal(bool wanted);
    void applyWantedAfterModal();
    // A setting in minutes ("idle", "auto"): a number, or nothing (logged once when the
    // stored value is of another kind).
    std::optional<double> minutesSetting(const char* key);

    std::shared_ptr<ActivityState> m_activity;
    std::shared_ptr<MenuBarIconController> m_menuBarController;
    std::shared_ptr<platform::View> m_contentView;
    std::shared_ptr<QuinWindow> m_window;
    std::shared_ptr<PanelController> m_panelViewController;
    double m_screenWidth = 0, m_screenHeight = 0;
    double m_panelWidth = 600, m_panelHeight = 400, m_panelLeft = 0, m_panelTop = 0;
    // Instants on the elapsed-time clock (Clock::elapsed_seconds), not the wall clock.
    double m_launchedAt = 0;
    std::optional<double> m_lastDeactivated;
    bool m_activated = false;
    bool m_isFullScreen = false;
    bool m_shouldPreventFutureSwitch = false;
    platform::TimerHandle m_finishDeactivate;
    // What the person last asked for while a modal question was up, applied once it is
    // answered.
    std::optional<bool> m_wantedAfterModal;
    platform::TimerHandle m_applyAfterModal;
    std::vector<platform::NotificationObserver> m_observers;
    std::uint64_t m_hotKey = 0;
    std::set<std::string> m_badSettingsLogged;
    // Planning seconds counted while their writes failed, stored with the next that works.
    std::int64_t m_unsavedPlanningSeconds = 0;
    std::string m_unsavedPlanningDay;
    WatchedIdleTime m_planningIdle;
    BackgroundWriteLog m_planningLog { "the planning time" };
};

} // namespace qw::app

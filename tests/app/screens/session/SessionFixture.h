/*
 * Gives tests of the work-session screens access to the global work-session controller and the
 * start, active and finished screens, which are looked up by name in the panel, along with helpers
 * to drive and measure them. The constructor swaps in a fake sound service and resets the app's
 * sounds, and the destructor puts the earlier service back, so sounds played during a test land in
 * sounds_.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/activity/SystemSounds.h"
#include "app/activity/WorkSessionController.h"
#include "app/screens/PlanningFixture.h"
#include "app/screens/session/ActiveWorkSessionScreen.h"
#include "app/screens/session/FinishedWorkSessionScreen.h"
#include "app/screens/session/StartWorkSessionScreen.h"
#include "common/FakeSystemSoundService.h"
#include "platform/controls/Button.h"
#include "platform/controls/TextView.h"

namespace qw::testing {

// The planning fixture with the work-session screens at hand and the sounds kept by a fake.
class SessionFixture : public PlanningFixture {
protected:
    SessionFixture()
    {
        // install returns the service it replaces, and the destructor reinstalls it from here.
        previousSounds_ = platform::SystemSoundService::install(&sounds_);
        app::SystemSounds::reset();
    }
    ~SessionFixture() override
    {
        platform::SystemSoundService::install(previousSounds_);
        app::SystemSounds::reset();
    }

    // The global is read on each call, so a test that replaces it through set_work_sesh gets the
    // new controller.
    app::WorkSessionController& sessions() { return *app::Globals::work_sesh(); }
    app::StartWorkSessionController& startForm() { return panel().screen("start-workSession").as<app::StartWorkSessionController>(); }
    app::ActiveWorkSessionController& running() { return panel().screen("active-workSession").as<app::ActiveWorkSessionController>(); }
    app::FinishedWorkSessionController& finished()
    {
        return panel().screen("finished-workSession").as<app::FinishedWorkSessionController>();
    }

    // Opens the start form as a row's timer button does.
    // The text a text view of the layout shows.
    std::string text(layout::Layout& layout, const char* id)
    {
        return layout.get(runtime::Value::symbol(id)).pointerAs<platform::TextView>()->string();
    }
    void openFor(const app::Task& task)
    {
        // The screen receives the task as a dictionary whose task key holds the task's record, and
        // layOut settles the frames before a test reads them.
        panel().switchPanelView("start-workSession", runtime::Value::dictionary({ { sym("task"), task.record() } }));
        layOut();
    }

    void press(layout::Layout& layout, const std::string& title)
    {
        // Laying out first keeps the button's frame current. A title with no footer button clicks
        // nothing, and the second layOut shows what the click changed.
        layOut();
        if (auto button = footerButton(layout, title))
            click(*button);
        layOut();
    }

    // An element's frame from its parent's top-left.
    platform::Rect inParent(const platform::View& view)
    {
        const platform::Rect r = onScreen(view);
        const platform::Rect p = onScreen(*view.superview());
        // For example, a view at (30, 100) on screen inside a parent at (10, 70) gives (20, 30),
        // and its size stays the same.
        return { r.minX() - p.minX(), r.minY() - p.minY(), r.width(), r.height() };
    }
    std::shared_ptr<platform::View> element(layout::Layout& layout, const char* id)
    {
        return layout.get(sym(id)).pointerAs<platform::View>();
    }

    platform::FakeSystemSoundService sounds_;
    platform::SystemSoundService* previousSounds_ = nullptr;
};

} // namespace qw::testing

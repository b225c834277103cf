/*
 * Exercises a float box and a date picker when they are hidden, let go, or positioned against
 * views that have left the tree while queued work still refers to them. Each test gets a fresh
 * setup: the libraries are registered, a manual run loop is installed as the main loop, a fixed
 * text measurer and a fake HTML engine are installed, and a window is shown. A runtime class whose
 * completeHides bumps completed lets tests see whether a finished load reached the controller.
 * Queued work runs only when a test drains the loop, and TearDown puts back the measurer, engine
 * and loop.
 */
#include <gtest/gtest.h>

#include "app/controls/QWDatePicker.h"
#include "app/controls/QWFloatBox.h"
#include "app/controls/Registration.h"
#include "common/FakeHtmlEngine.h"
#include "common/FixedTextMeasurer.h"
#include "lib/conveniences/Registration.h"
#include "lib/layout/Registration.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

using namespace qw;
using platform::Rect;
using runtime::Value;

namespace {

// The drawn controls' cases where an object can go while something still refers to it.
class ControlsCases : public ::testing::Test {
protected:
    void SetUp() override
    {
        conveniences::registerLibrary();
        layout::registerLibrary();
        app::registerControls();
        platform::Application::resetShared();
        // With the manual loop as main, queued work waits until a test calls run_until_idle or the
        // window is released in TearDown.
        platform::RunLoop::install_main(&loop);
        // The earlier measurer and engine are kept so TearDown can reinstall them.
        oldMeasurer = platform::TextMeasurer::install(std::make_shared<platform::FixedTextMeasurer>(0.5, 1.25));
        oldEngine = platform::HtmlEngine::install(std::make_shared<platform::FakeHtmlEngine>());
        window = std::make_shared<platform::Window>(Rect{0, 0, 600, 400});
        window->makeKeyAndOrderFront();
        auto& rt = runtime::Runtime::instance();
        auto& cls = rt.defineClass("CasesFloatController", &rt.classNamed("NSObject"));
        cls.define("completeHides", [this](const runtime::Call&) {
            ++completed;
            return Value();
        });
        // Held as shared ownership so a test can reset it and let the controller go while a load
        // is pending.
        controller = cls.newInstance().asObject().shared_from_this();
    }
    void TearDown() override
    {
        // The window goes first and the loop is drained after it, so queued work runs against a
        // window that is gone.
        window.reset();
        loop.run_until_idle();
        platform::HtmlEngine::install(oldEngine);
        platform::TextMeasurer::install(oldMeasurer);
        platform::RunLoop::install_main(nullptr);
    }
    // Builds a box in the content view, wired to the controller, given HTML content, placed right
    // of the content view and shown; the caller decides whether to keep it.
    std::shared_ptr<app::QWFloatBox> hint()
    {
        auto box = app::QWFloatBox::make({1265, 590, 284, 100});
        window->contentView()->addSubview(box);
        box->setParent(window->contentView());
        box->setController(controller);
        box->setEdge("right");
        box->draw();
        box->setContent("<h2>Actions</h2><p>Call</p>");
        box->positionRelativeTo(*window->contentView(), "right", 10, 0);
        box->show();
        return box;
    }

    platform::ManualRunLoop loop;
    std::shared_ptr<const platform::TextMeasurer> oldMeasurer;
    std::shared_ptr<platform::HtmlEngine> oldEngine;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<runtime::Object> controller;
    int completed = 0;
};

TEST_F(ControlsCases, AHintBoxHiddenWhileItsPageLoads)
{
    // Taken away and let go before the page finished: the load ends on nothing.
    hint()->hide();
    loop.run_until_idle();
    EXPECT_EQ(completed, 0);

    // Taken away but kept: the load finishes, measures and shows a box out of the tree.
    auto kept = hint();
    kept->setHidden(true);
    kept->hide();
    loop.run_until_idle();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(kept->superview(), nullptr);

    // Its controller gone before the load finished.
    auto orphan = hint();
    // Drops the fixture's reference before the queued load is run.
    controller.reset();
    loop.run_until_idle();
    EXPECT_EQ(orphan->alphaValue(), 1);
}

TEST_F(ControlsCases, TheDatePickerOpenedTwice)
{
    auto picker = app::QWDatePicker::make();
    picker->setParent(window->contentView());
    window->contentView()->addSubview(picker);
    auto button = std::make_shared<platform::View>(Rect{280, 386, 20, 28});
    window->contentView()->addSubview(button);
    picker->positionRelativeTo(*button, "right", 5, 65);
    // Opening twice must still leave exactly one picker on top, as the last subview.
    picker->positionRelativeTo(*button, "right", 5, 65);
    EXPECT_EQ(window->contentView()->subviews().back(), picker);
    window->displayIfNeeded();

    // Opened beside a view that has left the tree, then after its parent went.
    button->removeFromSuperview();
    picker->positionRelativeTo(*button, "bottom", 5, 65);
    // Replacing the content view takes the picker's parent out of the window.
    window->setContentView(std::make_shared<platform::View>());
    picker->positionRelativeTo(*button, "right", 5, 65);
    picker->hide();
    loop.run_until_idle();
}

} // namespace

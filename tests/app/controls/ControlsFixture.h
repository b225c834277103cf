/*
 * Gives control tests a 600 × 400 key window driven by a manual run loop, so timers fire only when
 * the test advances time. Text is measured by the fixed fake, events go through the shared
 * application, and a target records each action's name and first argument. SetUp registers the
 * libraries, resets the application, installs the loop and measurer, opens the window and builds
 * the target. TearDown undoes this in reverse, restoring the previous measurer.
 */
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/Registration.h"
#include "common/FixedTextMeasurer.h"
#include "lib/conveniences/Registration.h"
#include "lib/layout/Registration.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

// A key window of 600 × 400 on a manual run loop (virtual time), text measured with the
// fixed fake (every character 0.5 × the font size wide, lines 1.25 × high), events sent
// through the application, and a target whose actions are recorded by name.
class ControlsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The libraries and controls are registered before any window or control is built.
        qw::conveniences::registerLibrary();
        qw::layout::registerLibrary();
        qw::app::registerControls();
        qw::platform::Application::resetShared();
        // Timers made by the controls go to this loop, so `wait` alone moves their time.
        qw::platform::RunLoop::install_main(&loop);
        oldMeasurer = qw::platform::TextMeasurer::install(std::make_shared<qw::platform::FixedTextMeasurer>(0.5, 1.25));
        window = std::make_shared<qw::platform::Window>(qw::platform::Rect{0, 0, 600, 400});
        window->makeKeyAndOrderFront();
        qw::platform::Application::shared().activateIgnoringOtherApps();
        auto& rt = qw::runtime::Runtime::instance();
        auto& cls = rt.defineClass("ControlsFixtureTarget", &rt.classNamed("NSObject"));
        // Every selector records its name and its first argument, or nil when there is none, and
        // returns nil.
        for (const char* name : {"get_to_work_action", "task_complete_action", "im_done_for_the_day_action",
                                 "start_typing_to_write_a_zaradidazo_action", "nextSection", "_action",
                                 "empty_action", "sidebar_toggle_action", "updateHeight:", "completeHides",
                                 "dateSelected"})
            cls.define(name, [this, name](const qw::runtime::Call& c) {
                actions.push_back(name);
                arguments.push_back(c.args.empty() ? qw::runtime::Value() : c.arg(0));
                return qw::runtime::Value();
            });
        target = cls.newInstance().asObject().shared_from_this();
    }
    void TearDown() override
    {
        // The window is dropped first, then the loop drains what that queued, before the loop is
        // uninstalled.
        window.reset();
        loop.run_until_idle();
        qw::platform::TextMeasurer::install(oldMeasurer);
        qw::platform::RunLoop::install_main(nullptr);
    }

    void send(qw::platform::Event e)
    {
        // The event is given the fixture's window before the application routes it.
        e.setWindow(window);
        qw::platform::Application::shared().sendEvent(e);
    }
    void key(const std::string& chars, std::uint16_t code = 0)
    {
        // chars serve as both the characters and the unmodified characters, with no modifier
        // flags.
        send(qw::platform::Event::key(qw::platform::Event::Type::KeyDown, chars, chars, code, 0));
    }
    void mouse(qw::platform::Event::Type type, qw::platform::Point p) { send(qw::platform::Event::mouse(type, p, 0, 1)); }
    void down(qw::platform::Point p) { mouse(qw::platform::Event::Type::LeftMouseDown, p); }
    void up(qw::platform::Point p) { mouse(qw::platform::Event::Type::LeftMouseUp, p); }
    void drag(qw::platform::Point p) { mouse(qw::platform::Event::Type::LeftMouseDragged, p); }
    void click(qw::platform::Point p)
    {
        down(p);
        up(p);
    }
    void move(qw::platform::Point p) { mouse(qw::platform::Event::Type::MouseMoved, p); }
    void wait(int ms) { loop.advance(std::chrono::milliseconds(ms)); }

    // The colour at window point (x, y), counted from the bottom-left, as 0xRRGGBB.
    std::uint32_t pixel(int x, int y)
    {
        window->displayIfNeeded();
        cairo_surface_t* s = window->surface();
        int h = cairo_image_surface_get_height(s);
        // Cairo rows run from the top, so y is flipped: with a height of 400, y = 0 reads row 399.
        auto* row = cairo_image_surface_get_data(s) + (h - 1 - y) * cairo_image_surface_get_stride(s);
        // The top byte is masked off so only the red, green and blue bytes remain.
        return reinterpret_cast<std::uint32_t*>(row)[x] & 0xffffff;
    }

    qw::platform::ManualRunLoop loop;
    std::shared_ptr<const qw::platform::TextMeasurer> oldMeasurer;
    std::shared_ptr<qw::platform::Window> window;
    std::shared_ptr<qw::runtime::Object> target;
    std::vector<std::string> actions;
    std::vector<qw::runtime::Value> arguments;
};

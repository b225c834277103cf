/*
 * Provides a shared harness for control tests. SetUp installs a manual run loop and a fixed-width
 * text measurer, opens a key window, and defines a runtime class whose three action methods each
 * append their own name to actions, so a test can check which actions fired and in what order. The
 * helpers build synthetic events, bind them to the window and dispatch them through the shared
 * Application. TearDown undoes the installations.
 */
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/FixedTextMeasurer.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/Application.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

// A key window of 400 × 300 on a manual run loop, text measured with the fixed fake
// (every character 0.5 × the font size wide, lines 1.25 × high), synthetic events sent
// through the application, and a controller class whose actions are recorded.
class ControlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qw::platform::Application::resetShared();
        qw::platform::RunLoop::install_main(&loop);
        // install returns the measurer it replaces, which is kept so TearDown can put it back.
        oldMeasurer = qw::platform::TextMeasurer::install(std::make_shared<qw::platform::FixedTextMeasurer>(0.5, 1.25));
        window = std::make_shared<qw::platform::Window>(qw::platform::Rect{0, 0, 400, 300});
        window->makeKeyAndOrderFront();
        auto& rt = qw::runtime::Runtime::instance();
        auto& cls = rt.defineClass("ControlFixtureTarget", &rt.classNamed("NSObject"));
        // Each name is a string literal with static storage, so the captured pointer stays valid
        // inside the lambda.
        for (const char* name : {"choose_action", "date_action", "row_action"})
            cls.define(name, [this, name](const qw::runtime::Call&) {
                actions.push_back(name);
                return qw::runtime::Value();
            });
        // shared_from_this gives a shared pointer to the new instance, and the fixture holds it so
        // the target stays alive for the whole test.
        target = cls.newInstance().asObject().shared_from_this();
    }
    void TearDown() override
    {
        // The window is released first and the loop drained after it, while the loop is still
        // installed as main; only then are the measurer and the loop uninstalled.
        window.reset();
        loop.run_until_idle();
        qw::platform::TextMeasurer::install(oldMeasurer);
        qw::platform::RunLoop::install_main(nullptr);
    }

    void send(qw::platform::Event e)
    {
        e.setWindow(window);
        qw::platform::Application::shared().sendEvent(e);
    }
    void key(const std::string& chars, std::uint16_t code = 0, std::uint32_t flags = 0)
    {
        // The same string serves both as the characters and as the characters ignoring modifiers.
        send(qw::platform::Event::key(qw::platform::Event::Type::KeyDown, chars, chars, code, flags));
    }
    void mouse(qw::platform::Event::Type type, qw::platform::Point p, std::uint32_t flags = 0, int clicks = 1)
    {
        send(qw::platform::Event::mouse(type, p, flags, clicks));
    }
    void click(qw::platform::Point p, std::uint32_t flags = 0, int clicks = 1)
    {
        // A click is a down followed by an up at the same point, with the same flags and click
        // count.
        mouse(qw::platform::Event::Type::LeftMouseDown, p, flags, clicks);
        mouse(qw::platform::Event::Type::LeftMouseUp, p, flags, clicks);
    }
    void move(qw::platform::Point p) { mouse(qw::platform::Event::Type::MouseMoved, p); }
    void wheel(qw::platform::Point p, double dy) { send(qw::platform::Event::scroll(p, 0, dy)); }

    // The colour at window point (x, y), counted from the bottom-left, as 0xRRGGBB.
    std::uint32_t pixel(int x, int y)
    {
        // Pending drawing is done first, so the read sees the window as it is now.
        window->displayIfNeeded();
        cairo_surface_t* s = window->surface();
        int h = cairo_image_surface_get_height(s);
        // Surface rows run top-down while y counts up from the bottom: in a 300-high window, y 0
        // reads row 299.
        auto* row = cairo_image_surface_get_data(s) + (h - 1 - y) * cairo_image_surface_get_stride(s);
        return reinterpret_cast<std::uint32_t*>(row)[x] & 0xffffff;
    }

    // The loop is installed as main by address, so it must stay alive until TearDown uninstalls
    // it.
    qw::platform::ManualRunLoop loop;
    std::shared_ptr<const qw::platform::TextMeasurer> oldMeasurer;
    std::shared_ptr<qw::platform::Window> window;
    std::shared_ptr<qw::runtime::Object> target;
    std::vector<std::string> actions;
};

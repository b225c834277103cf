/*
 * Checks HotKeyCenter against a fake grabber that records each grab and ungrab as text and refuses
 * one chosen combination. A registration binds a key code and modifier mask to either a runtime
 * object with a selector or a closure. setGrabber hands the registered combinations to the
 * grabber, and hotKeyPressed runs every registration whose combination matches the press. The
 * tests cover which mask bits count, a single grab for a shared combination, logging of failed
 * grabs and throwing actions without losing registrations, and ungrabbing on unregister or when
 * the grabber is removed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/LogCapture.h"
#include "platform/services/HotKeyCenter.h"
#include "platform/views/Event.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace p = qw::platform;

namespace {

// Grabs what it is asked to, except the combinations another program "holds".
class FakeGrabber : public p::HotKeyGrabber {
public:
    bool grab(std::uint16_t keyCode, std::uint32_t modifiers) override
    {
        calls.push_back("grab " + std::to_string(keyCode) + " " + std::to_string(modifiers));
        // Fails only for the exact key and mask set in heldKey and heldModifiers. With the
        // defaults, no combination grabbed here matches, so every grab succeeds.
        return !(keyCode == heldKey && modifiers == heldModifiers);
    }
    void ungrab(std::uint16_t keyCode, std::uint32_t modifiers) override
    {
        calls.push_back("ungrab " + std::to_string(keyCode) + " " + std::to_string(modifiers));
    }
    std::vector<std::string> calls;
    std::uint16_t heldKey = 0xffff;
    std::uint32_t heldModifiers = 0;
};

const std::uint32_t command = p::Event::Command;
// The text FakeGrabber records for a grab of Escape with only the Command bit. The failed-grab log
// below shows that Escape's key code is 53.
const std::string commandEscape = "53 " + std::to_string(command);

TEST(HotKeyCenter, CommandEscapeSendsTheActionToItsTargetOnEachPress)
{
    p::HotKeyCenter center;
    auto grabber = std::make_shared<FakeGrabber>();
    center.setGrabber(grabber);
    auto& rt = qw::runtime::Runtime::instance();
    auto& cls = rt.defineClass("HotKeyTarget", &rt.objectClass());
    int toggles = 0;
    // Defines the selector on a class in the shared runtime. Each call counts one toggle and
    // returns an empty Value.
    cls.define("toggleQuin:", [&](const qw::runtime::Call&) {
        ++toggles;
        return qw::runtime::Value();
    });
    auto target = cls.newInstance();
    // Caps Lock and device bits in the mask do not count.
    auto id = center.registerHotKey(p::KeyCode::Escape, command | p::Event::CapsLock | 0x100, target, "toggleQuin:");
    // The grab is recorded with the bare Command mask, so the Caps Lock and 0x100 bits were
    // dropped before grabbing.
    EXPECT_EQ(grabber->calls, std::vector<std::string>{"grab " + commandEscape});

    center.hotKeyPressed(p::KeyCode::Escape, command);
    // A press carrying Caps Lock still matches, so both presses reach the target and toggles
    // becomes 2.
    center.hotKeyPressed(p::KeyCode::Escape, command | p::Event::CapsLock);
    EXPECT_EQ(toggles, 2);
    // Other combinations are not ours.
    center.hotKeyPressed(p::KeyCode::Escape, 0);
    center.hotKeyPressed(p::KeyCode::Escape, command | p::Event::Shift);
    center.hotKeyPressed(p::KeyCode::Return, command);
    EXPECT_EQ(toggles, 2);

    EXPECT_TRUE(center.unregisterHotKey(id));
    // The id's registration is already gone, so a second unregister reports false.
    EXPECT_FALSE(center.unregisterHotKey(id));
    // Removing the only registration for Escape plus Command released its grab.
    EXPECT_EQ(grabber->calls.back(), "ungrab " + commandEscape);
    center.hotKeyPressed(p::KeyCode::Escape, command);
    EXPECT_EQ(toggles, 2);
}

TEST(HotKeyCenter, AFailedGrabIsLoggedAndTheRegistrationKept)
{
    p::LogCapture log;
    p::HotKeyCenter center;
    auto grabber = std::make_shared<FakeGrabber>();
    grabber->heldKey = p::KeyCode::Escape;
    grabber->heldModifiers = command;
    center.setGrabber(grabber);
    int presses = 0;
    // Uses the closure overload. The grab of this combination fails because the fake holds it.
    center.registerHotKey(p::KeyCode::Escape, command, [&] { ++presses; });
    EXPECT_TRUE(log.contains("hot key: could not grab key code 53"));
    // The registration is counted even though its grab failed.
    EXPECT_EQ(center.registrationCount(), 1u);
}

TEST(HotKeyCenter, RegistrationsMadeHeadlessAreGrabbedOnceTheGrabberComes)
{
    p::HotKeyCenter center;
    int first = 0, second = 0;
    center.registerHotKey(p::KeyCode::Escape, command, [&] { ++first; });
    center.registerHotKey(p::KeyCode::Escape, command, [&] { ++second; });
    center.hotKeyPressed(p::KeyCode::Escape, command); // headless: only a grabber reports presses
    auto grabber = std::make_shared<FakeGrabber>();
    // Setting the grabber grabs the combinations registered before it.
    center.setGrabber(grabber);
    // One grab for the combination, however many registrations share it.
    EXPECT_EQ(grabber->calls, std::vector<std::string>{"grab " + commandEscape});
    // first and second both reach 2 after this one press, so the earlier direct press also ran
    // both actions.
    center.hotKeyPressed(p::KeyCode::Escape, command);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
    // A failing action is logged and the others still run.
    p::LogCapture log;
    center.registerHotKey(p::KeyCode::Escape, command, [] { throw std::runtime_error("broken"); });
    center.hotKeyPressed(p::KeyCode::Escape, command);
    // The throwing action does not stop the others: first still counts this press.
    EXPECT_EQ(first, 3);
    EXPECT_TRUE(log.contains("broken"));
    // Removing the grabber ungrabs the combination it held.
    center.setGrabber(nullptr);
    EXPECT_EQ(grabber->calls.back(), "ungrab " + commandEscape);
}

} // namespace

/*
 * Tests the "Cushion::KVO" module mixed into a runtime class. A watcher's observe sends register
 * blocks on a view's key paths, and the view's own setters then call those blocks with the old and
 * new values, or with insertion and removal indexes. SetUp registers the library and defines
 * "KvoWatcher" before any test builds one. Recorder blocks append to the shared calls vector, so
 * tests can check both the order and the content of the calls. Later tests cover unobserve,
 * unobserve_all, argument errors, watchers held weakly and the typed KeyValueObserver whose
 * registration ends with its scope.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/conveniences/Registration.h"
#include "platform/foundation/KeyValueObservable.h"
#include "platform/views/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

using qw::platform::Rect;
using qw::platform::View;
using qw::runtime::Args;
using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

class KeyValueObserving : public ::testing::Test {
protected:
    void SetUp() override
    {
        qw::conveniences::registerLibrary();
        auto& rt = qw::runtime::Runtime::instance();
        auto& watcher = rt.defineClass("KvoWatcher", &rt.classNamed("NSObject"));
        // The watcher class gets the KVO methods only through this include, so newWatcher must not
        // run before SetUp.
        watcher.include(rt.moduleNamed("Cushion::KVO"));
    }

    // Looks the class up by name on every call, so it depends on SetUp having defined it first.
    static Value newWatcher() { return qw::runtime::Runtime::instance().classNamed("KvoWatcher").newInstance(); }

    // A block that records its arguments as one list.
    Value recorder(std::string tag)
    {
        // Captures this so each call reaches the fixture. The tag goes first so a test can tell
        // which block fired: a frame change recorded by "first" becomes ["first", old, new].
        return Value::block([this, tag](Args args) {
            Value list = Value::list({Value(tag)});
            for (const auto& a : args)
                list.asList().push(a);
            calls.push_back(list);
            return Value();
        });
    }

    // Filled in the order the blocks fire; tests compare its size to count deliveries.
    std::vector<Value> calls;
};

Value rect(double x, double y, double w, double h)
{
    // A rect as a runtime value, [[x, y], [w, h]], the shape the frame changes are compared
    // against.
    return Value::list({Value::list({x, y}), Value::list({w, h})});
}

} // namespace

TEST_F(KeyValueObserving, TwoBlocksShareOneRegistrationOnARealView)
{
    auto view = std::make_shared<View>(Rect {0, 0, 10, 10});
    Value watcher = newWatcher(), v(view);
    // The first observe names the key path as a symbol and the second as text. Both reach the same
    // registration: blocks is read after the second call and holds two entries.
    Value blocks = watcher.send(Symbol("observe"), {v, Value::symbol("frame")}, recorder("first"));
    watcher.send(Symbol("observe"), {v, "frame"}, recorder("second"));
    EXPECT_EQ(blocks.asList().size(), 2u);
    view->setFrame({1, 2, 30, 40});
    ASSERT_EQ(calls.size(), 2u);
    // The old frame (0, 0, 10, 10) and the new one (1, 2, 30, 40) follow the tag, and both blocks
    // get the same pair.
    EXPECT_EQ(calls[0], Value::list({"first", rect(0, 0, 10, 10), rect(1, 2, 30, 40)}));
    EXPECT_EQ(calls[1], Value::list({"second", rect(0, 0, 10, 10), rect(1, 2, 30, 40)}));

    // One platform registration: one unobserve ends both blocks and all observation.
    watcher.send(Symbol("unobserve"), {v, "frame"});
    EXPECT_FALSE(view->is_observed("frame"));
    view->setFrame({0, 0, 5, 5});
    EXPECT_EQ(calls.size(), 2u);
    // A second unobserve finds nothing to remove and answers nil.
    EXPECT_EQ(watcher.send(Symbol("unobserve"), {v, "frame"}), Value());
}

TEST_F(KeyValueObserving, SubviewInsertionsAndRemovalsCarryTheirIndexes)
{
    auto parent = std::make_shared<View>();
    parent->addSubview(std::make_shared<View>());
    Value watcher = newWatcher();
    watcher.send(Symbol("observe"), {Value(parent), "subviews"}, recorder("subviews"));
    auto child = std::make_shared<View>();
    parent->addSubview(child, false, nullptr);
    ASSERT_EQ(calls.size(), 1u);
    // An insertion has a nil old value, a list holding the inserted child as the new value, and
    // the indexes [0].
    EXPECT_EQ(calls[0], Value::list({"subviews", Value(), Value::list({Value(child)}), Value::list({0})}));
    child->removeFromSuperview();
    ASSERT_EQ(calls.size(), 2u);
    // A removal mirrors the insertion: the old value holds the child, the new value is nil, and
    // the index is again 0.
    EXPECT_EQ(calls[1], Value::list({"subviews", Value::list({Value(child)}), Value(), Value::list({0})}));
}

TEST_F(KeyValueObserving, WatchingItselfArgumentsAndUnobserveAll)
{
    auto a = std::make_shared<View>(), b = std::make_shared<View>();
    Value watcher = newWatcher();
    // Two views times two keys gives four registrations, each tagged with its key.
    for (Value view : {Value(a), Value(b)})
        for (const char* key : {"frame", "subviews"})
            watcher.send(Symbol("observe"), {view, key}, recorder(key));
    EXPECT_TRUE(a->is_observed("subviews") && b->is_observed("frame"));
    watcher.send(Symbol("unobserve_all"));
    EXPECT_FALSE(a->is_observed("frame") || a->is_observed("subviews") || b->is_observed("frame") ||
                 b->is_observed("subviews"));
    // unobserve_all also empties the watcher's @targets dictionary, not only the platform
    // registrations.
    EXPECT_EQ(watcher.asObject().instanceVariable(Symbol("@targets")), Value::dictionary());

    // Zero and three arguments both fall outside the one or two accepted, and the message names
    // the count given.
    for (std::size_t n : {0u, 3u}) {
        std::vector<Value> args(n, Value("frame"));
        try {
            watcher.send(Symbol("observe"), Args(args.data(), args.size()), recorder("x"));
            ADD_FAILURE();
        } catch (const qw::runtime::ArgumentError& e) {
            EXPECT_EQ(e.message(), "wrong number of arguments (" + std::to_string(n) + " for 1 or 2)");
        }
    }
    try {
        watcher.send(Symbol("observe"), {Value(a), "frame"});
        ADD_FAILURE();
    } catch (const qw::runtime::ArgumentError& e) {
        EXPECT_EQ(e.message(), "no block given");
    }
    // The failed observe without a block left no registration behind.
    EXPECT_FALSE(a->is_observed("frame"));
    try {
        watcher.send(Symbol("observe"), {Value(a), "bounds"}, recorder("x"));
        ADD_FAILURE();
    } catch (const qw::runtime::ArgumentError& e) {
        // A key path the view class does not announce is refused before registering, with the
        // class name and the key path in the message.
        EXPECT_EQ(e.message(), "NSView does not announce changes of the key path \"bounds\"");
    }
    // With only a key path the watcher watches itself, an object that announces nothing.
    EXPECT_THROW(watcher.send(Symbol("observe"), {"frame"}, recorder("x")), qw::runtime::ArgumentError);
}

TEST_F(KeyValueObserving, ObserversAreHeldWeaklyAndTypedObserversEndWithTheirScope)
{
    auto view = std::make_shared<View>();
    int told = 0;
    {
        // The watcher lives only in this scope, and the registration is expected not to keep it
        // alive.
        Value watcher = newWatcher();
        watcher.send(Symbol("observe"), {Value(view), "frame"},
                     Value::block([&told](Args) { ++told; return Value(); }));
        view->setFrame({0, 0, 1, 1});
        EXPECT_EQ(told, 1);
    }
    // The watcher is gone: its registration never calls it again.
    view->setFrame({0, 0, 2, 2});
    EXPECT_EQ(told, 1);
    // The view also reports the key as unobserved, so the registration was removed rather than
    // merely silenced.
    EXPECT_FALSE(view->is_observed("frame"));

    std::vector<Value> changes;
    {
        // A C++ observer whose callback receives the key and a change dictionary. With
        // observe_new, the change carries "kind" and "new" but no old value.
        qw::platform::KeyValueObserver observer(view, "frame", [&changes](std::string_view key, const Value& change) {
            EXPECT_EQ(key, "frame");
            changes.push_back(change);
        }, qw::platform::observe_new);
        view->setFrame({0, 0, 3, 3});
    }
    // Made after the observer's scope ends, so it must not reach changes.
    view->setFrame({0, 0, 4, 4});
    ASSERT_EQ(changes.size(), 1u);
    // Only the change to the 3x3 frame was delivered.
    EXPECT_EQ(changes[0], Value::dictionary({{"kind", 1}, {"new", rect(0, 0, 3, 3)}}));
    EXPECT_FALSE(view->is_observed("frame"));
    auto& rt = qw::runtime::Runtime::instance();
    // The change-dictionary key and the default options are also published as runtime constants.
    EXPECT_EQ(*rt.constant("NSKeyValueChangeIndexesKey"), Value("indexes"));
    EXPECT_EQ(*rt.constant("Cushion::KVO::DEFAULT_OPTIONS"), Value(3));
}

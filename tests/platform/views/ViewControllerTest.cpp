/*
 * Checks that a view controller builds its view lazily: the first view() call runs loadView once,
 * and later calls return the same view. A counting subclass confirms that view() answers null
 * while loadView is still running. The default controller supplies a view whose pending constraint
 * update is cleared by updateViewConstraints. A second test defines a runtime subclass of
 * NSViewController whose loadView, written as runtime sends, makes an NSView, sets its frame and
 * passes it to setView:, then creates the controller through alloc and init.
 */
#include <gtest/gtest.h>

#include "platform/classes/Registration.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

using namespace qw::platform;
using qw::runtime::Call;
using qw::runtime::Runtime;
using qw::runtime::Value;

namespace {
class Counting : public ViewController {
public:
    int loads = 0;
    void loadView() override
    {
        ++loads;
        // Asking for the view while it is being made answers nothing instead of recursing.
        EXPECT_EQ(view(), nullptr);
        setView(std::make_shared<View>(Rect{0, 0, 10, 20}));
    }
};
} // namespace

TEST(ViewController, MakesItsViewOnceOnFirstAccess)
{
    Counting c;
    EXPECT_FALSE(c.isViewLoaded());
    auto v = c.view();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->frame(), (Rect{0, 0, 10, 20}));
    EXPECT_EQ(c.view(), v);
    EXPECT_EQ(c.loads, 1);

    ViewController plain;
    EXPECT_TRUE(plain.view());
    plain.view()->setNeedsUpdateConstraints();
    plain.updateViewConstraints();
    EXPECT_FALSE(plain.view()->needsUpdateConstraints());
}

TEST(ViewController, LoadViewDefinedByNameMakesTheView)
{
    registerLibrary();
    auto& rt = Runtime::instance();
    auto& cls = rt.defineClass("ByNameScreenController", &rt.classNamed("NSViewController"));
    cls.define("loadView", [](const Call& c) {
        Value view = Runtime::instance().classNamed("NSView").newInstance();
        // The frame is a list of origin and size, each a list of two numbers.
        Value frame = Value::list({Value::list({Value(0.0), Value(0.0)}), Value::list({Value(592.0), Value(392.0)})});
        Runtime::instance().send(view, "setFrame:", std::span<const Value>(&frame, 1), Value());
        Runtime::instance().send(c.self, "setView:", std::span<const Value>(&view, 1), Value());
        return Value();
    });
    // `alloc` and `init` as the program writes them.
    Value controller = rt.send(rt.send(Value(cls.shared_from_this()), "alloc", {}, Value()), "init", {}, Value());
    auto view = controller.as<ViewController>().view();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->frame(), (Rect{0, 0, 592, 392}));
}

/*
 * Tests the controller that puts text boxes over a 1920 × 1080 view. It uses a box class made at
 * run time whose selectors write "name(arg)" entries into one static log, so a test can read the
 * order of calls the controller makes on a new box. The fixture defines that class once per
 * process, then clears the log and builds a new parent view and controller for each test. The
 * tests cover placement and call order, a view option that takes the text's place, refusing a text
 * already shown, and two-step hiding, where hideAll forgets boxes at once but their views are
 * detached later.
 */
#include <gtest/gtest.h>

#include "ShellFixture.h"
#include "app/shell/FloatController.h"
#include "platform/classes/PlatformValues.h"
#include "platform/views/View.h"

using namespace qw::testing;
using qw::app::FloatController;
using qw::runtime::Symbol;

namespace {

// Stands for the hint box: a view that writes what it is told into a log, "text:call".
class FloatControllerTest : public ShellFixture {
protected:
    FloatControllerTest()
    {
        // The runtime keeps its classes across tests, so the class is defined only on the first
        // construction; later fixtures reuse it and only reset the log.
        static bool defined = false;
        auto& rt = qw::runtime::Runtime::instance();
        if (!defined) {
            defined = true;
            auto& cls = rt.defineClass("RecordingFloatBox", &qw::platform::platformClass("NSView"));
            for (const char* name : { "setParent:", "setView:", "setController:", "setEdge:", "draw", "setContent:", "hide" }) {
                cls.define(name, [name](const qw::runtime::Call& call) {
                    std::string entry = std::string(name);
                    // A text argument is logged as it is and anything else by its class name,
                    // which is why the expected entries read "setParent:(NSView)" and not an
                    // object's description.
                    if (!call.args.empty())
                        entry += "(" + (call.arg(0).isText() ? call.arg(0).asText() : call.arg(0).classOf().name()) + ")";
                    boxLog().push_back(entry);
                    // "hide" must also detach the view, because the hiding tests check that
                    // superview() becomes null.
                    if (std::string(name) == "hide") {
                        if (auto view = call.self.pointerAs<qw::platform::View>())
                            view->removeFromSuperview();
                    }
                    return Value();
                });
            }
            // The text is kept in an instance variable and is not logged, so textOf can read back
            // what the controller handed the box.
            cls.define("setString:", [](const qw::runtime::Call& call) {
                call.self.asObject().setInstanceVariable(Symbol("@string"), call.arg(0));
                return Value();
            });
            cls.define("string", [](const qw::runtime::Call& call) { return call.self.asObject().instanceVariable(Symbol("@string")); });
        }
        boxLog().clear();
        view_ = std::make_shared<qw::platform::View>(qw::platform::Rect { 0, 0, 1920, 1080 });
        floats_ = FloatController::make(view_, "RecordingFloatBox");
    }
    // A function-local static so the selector lambdas, which capture no fixture, can reach it;
    // every fixture instance shares it, hence the clear in the constructor.
    static std::vector<std::string>& boxLog()
    {
        static std::vector<std::string> log;
        return log;
    }
    std::string textOf(const Value& box) { return box.send(Symbol("string")).toText(); }

    std::shared_ptr<qw::platform::View> view_;
    std::shared_ptr<FloatController> floats_;
};

} // namespace

TEST_F(FloatControllerTest, ABoxWithoutOptionsIsMadeDrawnAndGivenItsTextAsHtml)
{
    Value box = floats_->create("<p>Why?</p>");
    ASSERT_TRUE(box.isObject());
    auto view = box.pointerAs<qw::platform::View>();
    EXPECT_EQ(view->superview(), view_.get());
    // With no size or edge given, the controller picks this 284 × 100 frame on the 1920 × 1080
    // parent.
    EXPECT_EQ(view->frame(), (qw::platform::Rect { 1265, 590, 284, 100 }));
    // Without options the order is parent, controller, edge, draw, and only then the content, so
    // the box is drawn before it gets its HTML.
    EXPECT_EQ(boxLog(), (std::vector<std::string> { "setParent:(NSView)", "setController:(FloatController)", "setEdge:(right)", "draw",
        "setContent:(<p>Why?</p>)" }));
    EXPECT_EQ(textOf(box), "<p>Why?</p>");
}

TEST_F(FloatControllerTest, AViewOptionIsShownInsteadOfTheTextWithTheGivenSizeAndEdge)
{
    auto list = qw::platform::objectValue(std::make_shared<qw::platform::View>());
    Value box = floats_->create("hey", false, Value::dictionary({ { Value("edge"), "bottom" },
        { Value("size"), Value::list({ 600, 240 }) }, { Value("view"), list } }));
    EXPECT_EQ(box.pointerAs<qw::platform::View>()->frame().size, (qw::platform::Size { 600, 240 }));
    // With a view option, setView: comes right after setParent:, and setContent: is never sent, so
    // the text "hey" does not reach the box.
    EXPECT_EQ(boxLog(), (std::vector<std::string> { "setParent:(NSView)", "setView:(NSView)", "setController:(FloatController)",
        "setEdge:(bottom)", "draw" }));
}

TEST_F(FloatControllerTest, ATextShownAlreadyGetsNoSecondBoxUntilItsBoxIsForgotten)
{
    Value a = floats_->create("a");
    Value b = floats_->create("b");
    // A second argument of true with "a" already shown gives false instead of a box, and strs
    // stays in creation order.
    EXPECT_EQ(floats_->create("a", true), Value(false));
    EXPECT_EQ(floats_->strs(), (std::vector<std::string> { "a", "b" })) << "a refused text hides nothing";
    // Hiding false does nothing, so the result of a refused create can be passed straight to hide.
    floats_->hide(Value(false));
    floats_->hide(a);
    EXPECT_EQ(floats_->strs(), std::vector<std::string> { "b" });
    EXPECT_EQ(a.pointerAs<qw::platform::View>()->superview(), nullptr);
    EXPECT_TRUE(floats_->create("a").isObject());
    EXPECT_EQ(floats_->strs(), (std::vector<std::string> { "b", "a" }));
}

TEST_F(FloatControllerTest, HideAllForgetsEveryBoxAndHidesAtOnceOrOnTheNextCompleteHides)
{
    Value a = floats_->create("a");
    Value b = floats_->create("b");
    floats_->hideAll();
    EXPECT_TRUE(floats_->floats().empty());
    // hideAll empties floats() at once, but the views stay attached.
    EXPECT_NE(a.pointerAs<qw::platform::View>()->superview(), nullptr) << "left until the next box is ready";
    Value c = floats_->create("c", true);
    // c is made with the second argument true; completeHides then detaches a and b, the boxes
    // hideAll forgot.
    floats_->completeHides();
    EXPECT_EQ(a.pointerAs<qw::platform::View>()->superview(), nullptr);
    EXPECT_EQ(b.pointerAs<qw::platform::View>()->superview(), nullptr);
    // By name, as the panel and the boxes call it; "now" also takes the boxes that
    // still wait for a newer box's page.
    Value d = floats_->create("d", true);
    // Sent by selector with "now", hideAll: detaches c and d at once and leaves both strs and
    // toHide empty.
    floats_->self().send(Symbol("hideAll:"), { Value("now") });
    EXPECT_EQ(c.pointerAs<qw::platform::View>()->superview(), nullptr);
    EXPECT_EQ(d.pointerAs<qw::platform::View>()->superview(), nullptr);
    EXPECT_TRUE(floats_->strs().empty());
    EXPECT_TRUE(floats_->toHide().empty());
}

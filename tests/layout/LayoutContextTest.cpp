/*
 * Tests for how a layout opens contexts, runs deferred blocks and finds helper layouts. context
 * sets the target for its block and wraps the enclosing element in a Parent. It gives each element
 * one delegate layout, which sees the same target. The outermost context runs the deferred queue
 * after restoring its target, and on error leaves the layout with no context. Further tests cover
 * the registry from element classes to helper layout classes, Parent's readers over a wrapped
 * view, element metadata ids and the error class hierarchy.
 */
#include <gtest/gtest.h>

#include "common/LogCapture.h"
#include "LayoutTestSupport.h"
#include "lib/layout/ElementMetadata.h"
#include "lib/layout/NSViewHelpers.h"
#include "lib/layout/Parent.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/ArgumentError.h"
#include "runtime/Exception.h"
#include "runtime/NoMethodError.h"
#include "runtime/RuntimeError.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::Rect;
using platform::View;

namespace {

// A built layout whose root holds two subviews, a and b, for contexts opened afterwards.
struct Built {
    std::shared_ptr<Layout> layout;
    Value root, a, b;

    Built()
    {
        // Static, so every Built shares one class while make gives each a new root, a and b.
        static TestLayoutClass cls = [] {
            TestLayoutClass c;
            c.layout([](Layout& l) {
                l.root(sym("root"), sym("root"), block([&l] {
                    l.add(platform::platformClass("NSView").self(), sym("a"));
                    l.add(platform::platformClass("NSView").self(), sym("b"));
                }));
            });
            return c;
        }();
        layout = cls.make();
        root = layout->view();
        a = layout->get(sym("a"));
        b = layout->get(sym("b"));
    }
};


TEST(LayoutContext, WithoutABlockAnswersItsArgumentUnchanged)
{
    Built t;
    // With an empty block Value, context returns its argument, here the unresolved symbol :a, and
    // opens no context.
    EXPECT_TRUE(t.layout->context(sym("a"), Value()) == sym("a"));
    EXPECT_FALSE(t.layout->hasContext());
}

TEST(LayoutContext, NestedContextsChangeTheTargetAndWrapTheEnclosingElement)
{
    Built t;
    std::vector<std::string> seen;
    t.layout->context(t.a, block([&] {
        EXPECT_TRUE(t.layout->target().identical(t.a));
        // At the outermost level there is no enclosing element, so the parent wraps nil.
        EXPECT_TRUE(t.layout->parent().as<Parent>().element().isNil());
        // A symbol target is resolved to the element with that id.
        t.layout->context(sym("b"), block([&] {
            EXPECT_TRUE(t.layout->target().identical(t.b));
            EXPECT_TRUE(t.layout->parent().as<Parent>().element().identical(t.a));
            // The view's delegate works for this layout and sees its target.
            auto delegate = t.layout->layoutDelegate().pointerAs<NSViewHelpers>();
            ASSERT_TRUE(delegate);
            EXPECT_TRUE(delegate->target().identical(t.b));
            seen.push_back("inner");
        }));
        EXPECT_TRUE(t.layout->target().identical(t.a));
        seen.push_back("outer");
    }));
    EXPECT_EQ(seen, (std::vector<std::string> {"inner", "outer"}));
    EXPECT_FALSE(t.layout->hasContext());
    // Each element keeps the one delegate it got.
    Value delegate = ElementMetadata::of(t.a).asDictionary().get(sym("delegate"));
    t.layout->context(t.a, block([&] { EXPECT_TRUE(t.layout->layoutDelegate().identical(delegate)); }));
}

TEST(LayoutContext, TheOutermostContextRunsTheDeferredBlocksAfterRestoringItsTarget)
{
    Built t;
    std::vector<std::string> log;
    t.layout->context(t.a, block([&] {
        // With a nil target the block runs against the target current when it was queued, here a.
        t.layout->deferred(Value(), block([&] {
            EXPECT_TRUE(t.layout->target().identical(t.a));
            log.push_back("deferred on a");
        }));
        // The inner context is not outermost, so it does not run the queue.
        t.layout->context(t.b, block([&] { log.push_back("inner context"); }));
        log.push_back("outer block ends");
    }));
    EXPECT_EQ(log, (std::vector<std::string> {"inner context", "outer block ends", "deferred on a"}));
}

// Blocks queued during a run wait for the next pass. The first pass runs a, then b first pass; a
// queued b, which runs next and queues b again against its own target.
TEST(LayoutContext, BlocksDeferredWhileTheQueueRunsWaitForTheNextPass)
{
    Built t;
    std::vector<std::string> log;
    t.layout->context(t.root, block([&] {
        t.layout->deferred(t.a, block([&] {
            log.push_back("a");
            t.layout->deferred(t.b, block([&] {
                log.push_back("b");
                t.layout->deferred(Value(), block([&] {
                    EXPECT_TRUE(t.layout->target().identical(t.b));
                    log.push_back("b again");
                }));
            }));
        }));
        t.layout->deferred(t.b, block([&] { log.push_back("b first pass"); }));
    }));
    EXPECT_EQ(log, (std::vector<std::string> {"a", "b first pass", "b", "b again"}));
}

TEST(LayoutContext, DeferredNeedsAContextAndABlock)
{
    Built t;
    // The context check comes first, so this message appears whether or not a block is given.
    EXPECT_EQ(messageOf([&] { t.layout->deferred(Value(), block([] {})); }, "Trellis::InvalidDeferredError"),
              "deferred must be run inside of a context");
    // The context test comes first; inside one, a missing block is the error.
    EXPECT_EQ(messageOf([&] { t.layout->deferred(Value(), Value()); }, "Trellis::InvalidDeferredError"),
              "deferred must be run inside of a context");
    t.layout->context(t.a, block([&] {
        // Inside a context, a missing block is an ArgumentError instead.
        EXPECT_EQ(messageOf([&] { t.layout->deferred(Value(), Value()); }, "ArgumentError"), "Block required");
    }));
    // target() outside any context fails with NoContextError.
    EXPECT_EQ(messageOf([&] { t.layout->target(); }, "Trellis::NoContextError"),
              "No top level view specified (missing outer 'create' method?)");
}

// An error inside a context block, a deferred block or a guarded call reaches the
// caller, and leaves the layout as it was before the context opened: the next context
// is outermost again and runs its own deferred blocks.
TEST(LayoutContext, AnErrorInsideABlockRestoresTheLayoutForLaterContexts)
{
    Built t;
    EXPECT_THROW(t.layout->context(t.a, block([&] {
        t.layout->context(t.b, block([&] { throw runtime::RuntimeError("inner failure"); }));
    })),
                 runtime::RuntimeError);
    // After the inner throw, the context, delegate and parent are all cleared.
    EXPECT_FALSE(t.layout->hasContext());
    EXPECT_TRUE(t.layout->layoutDelegate().isNil());
    EXPECT_TRUE(t.layout->parent().isNil());

    // A failing deferred block: the error leaves the run; the blocks after it are dropped.
    bool dropped = false;
    EXPECT_THROW(t.layout->context(t.a, block([&] {
        t.layout->deferred(Value(), block([&] { throw runtime::RuntimeError("deferred failure"); }));
        t.layout->deferred(Value(), block([&] { dropped = true; }));
    })),
                 runtime::RuntimeError);
    // The block queued after the failing one never runs.
    EXPECT_FALSE(dropped);
    EXPECT_FALSE(t.layout->hasContext());

    // A guarded call whose resolution fails clears its mark on the element.
    t.layout->context(t.a, block([&] {
        EXPECT_THROW(t.layout->s("shadow", 1), runtime::Exception);
    }));
    // The mark is left as false, not removed.
    EXPECT_EQ(ElementMetadata::of(t.a).asDictionary().get(Value("trellis_is_calling_shadow")), Value(false));

    bool ran = false;
    // A later context is outermost again and runs its own deferred block.
    t.layout->context(t.b, block([&] { t.layout->deferred(Value(), block([&] { ran = true; })); }));
    EXPECT_TRUE(ran);
}

TEST(LayoutContext, AGuardedCallMarksItsElementWhileItRuns)
{
    Built t;
    // An NSView subclass whose setShadow: records the mark, so the test can see it from inside the
    // guarded call.
    runtime::Class& cls = runtime::Runtime::instance().anonymousClass(&platform::platformClass("NSView"));
    Value seenMark;
    cls.define("setShadow:", [&](const runtime::Call& call) {
        seenMark = ElementMetadata::of(call.self).asDictionary().get(Value("trellis_is_calling_shadow"));
        return Value();
    });
    Value shadowed = cls.newInstance();
    t.layout->context(shadowed, block([&] { t.layout->s("shadow", 3); }));
    // The mark reads true while setShadow: runs and false once the call returns.
    EXPECT_EQ(seenMark, Value(true));
    EXPECT_EQ(ElementMetadata::of(shadowed).asDictionary().get(Value("trellis_is_calling_shadow")), Value(false));
}

TEST(LayoutContext, TheRegistryWarnsOfASecondLayoutClassForAnElementClassAndTakesIt)
{
    registerLibrary();
    auto& rt = runtime::Runtime::instance();
    runtime::Class& gadget = rt.defineClass("RegistryGadget");
    runtime::Class& smallGadget = rt.defineClass("RegistrySmallGadget", &gadget);
    runtime::Class& first = rt.defineClass("RegistryFirstHelpers", &BaseLayout::classObject());
    runtime::Class& second = rt.defineClass("RegistrySecondHelpers", &BaseLayout::classObject());
    runtime::Class& below = rt.defineClass("RegistryBelowHelpers", &second);
    platform::LogCapture log;
    BaseLayout::registerTargets(first, gadget);
    // Registering the same pair twice logs nothing.
    BaseLayout::registerTargets(first, gadget);
    EXPECT_TRUE(log.entries().empty());
    // A second layout class for the same element class logs a warning naming the first, then takes
    // its place.
    BaseLayout::registerTargets(second, gadget);
    EXPECT_EQ(log.entries(),
              (std::vector<std::string> {
                  "WARNING!  The class \u201cRegistryGadget\u201d was registered with the layout class "
                  "\u201cRegistryFirstHelpers\u201d"}));
    // The lookup climbs superclasses: smallGadget itself is unregistered but answers second
    // through gadget.
    EXPECT_EQ(BaseLayout::memoize(smallGadget), &second);
    // Subclasses of a layout class answer its targets; Layout has none.
    EXPECT_EQ(BaseLayout::targetsOf(below), &gadget);
    EXPECT_EQ(BaseLayout::targetsOf(Layout::classObject()), nullptr);
    // layoutFor answers a new instance of the registered class on each call.
    Value one = BaseLayout::layoutFor(smallGadget);
    Value two = BaseLayout::layoutFor(smallGadget);
    EXPECT_TRUE(&one.classOf() == &second);
    EXPECT_FALSE(one.identical(two));
    // A class with nothing registered in its ancestry answers nullptr.
    EXPECT_EQ(BaseLayout::memoize(rt.defineClass("RegistryUnrelated")), nullptr);
}

TEST(LayoutContext, ADelegateWhoseLayoutIsGoneReportsIt)
{
    Built t;
    auto delegate = BaseLayout::layoutFor(platform::platformClass("NSView")).pointerAs<BaseLayout>();
    {
        TestLayoutClass cls;
        auto shortLived = cls.make();
        // The delegate is pointed at a layout that goes out of scope at the closing brace.
        delegate->setParentLayout(shortLived);
    }
    // With that layout gone, target() raises RuntimeError.
    EXPECT_THROW(delegate->target(), runtime::RuntimeError);
}

TEST(LayoutParent, ReadersFollowTheWrappedElementsFrame)
{
    registerLibrary();
    auto view = std::make_shared<View>(Rect {10, 20, 600, 400});
    Value parent = Parent::classObject().newInstance({Value(view)});
    auto read = [&](const char* name) { return parent.send(runtime::Symbol(name)); };
    EXPECT_EQ(read("x"), Value(10.0));
    EXPECT_EQ(read("y"), Value(20.0));
    EXPECT_EQ(read("width"), Value(600.0));
    EXPECT_EQ(read("height"), Value(400.0));
    // center_x and center_y are half the width and height, 300 and 200; the origin is not added.
    EXPECT_EQ(read("center_x"), Value(300.0));
    EXPECT_EQ(read("center_y"), Value(200.0));
    EXPECT_EQ(read("center"), Value::list({300.0, 200.0}));
    EXPECT_EQ(read("origin"), Value::list({10.0, 20.0}));
    EXPECT_EQ(read("size"), Value::list({600.0, 400.0}));
    // Readers read the frame on each call, so the new frame shows at once.
    view->setFrame({0, 0, 50, 50});
    EXPECT_EQ(read("width"), Value(50.0));
    // Wrapping nil or a plain object makes every reader answer nil.
    for (Value element : {Value(), runtime::Runtime::instance().objectClass().newInstance()}) {
        Value empty = Parent::classObject().newInstance({element});
        for (const char* name : {"x", "y", "width", "height", "center_x", "center_y", "center", "origin", "size"})
            EXPECT_TRUE(empty.send(runtime::Symbol(name)).isNil()) << name;
    }
}

// The protected readers answer layouts only; the registry answers every layout class.
TEST(LayoutContext, ProtectedReadersAndTheRegistryByName)
{
    registerLibrary();
    auto& rt = runtime::Runtime::instance();
    static TestLayoutClass cls = [] {
        TestLayoutClass c;
        c.layout([](Layout& l) { l.root(sym("root"), sym("root")); });
        return c;
    }();
    Value preset = platform::platformClass("NSView").newInstance();
    auto layout = cls.make(Value::dictionary({{sym("root"), preset}}));
    Value self = layout->self();
    // preset_root and build_view are protected: public_send raises NoMethodError, while __send__
    // reaches them.
    EXPECT_THROW(self.send(runtime::Symbol("public_send"), {sym("preset_root")}), runtime::NoMethodError);
    EXPECT_TRUE(self.send(runtime::Symbol("__send__"), {sym("preset_root")}).identical(preset));
    EXPECT_THROW(self.send(runtime::Symbol("public_send"), {sym("build_view")}), runtime::NoMethodError);
    Value root = self.send(runtime::Symbol("__send__"), {sym("build_view")});
    EXPECT_TRUE(root.identical(preset));
    EXPECT_TRUE(self.send(runtime::Symbol("view")).identical(preset));
    // After build_view, preset_root answers nil; a layout made without a preset answers nil too.
    EXPECT_TRUE(self.send(runtime::Symbol("__send__"), {sym("preset_root")}).isNil());
    EXPECT_TRUE(cls.make()->self().send(runtime::Symbol("__send__"), {sym("preset_root")}).isNil());

    runtime::Class& widget = rt.defineClass("RegistryByNameWidget");
    runtime::Class& helpers = rt.defineClass("RegistryByNameHelpers", &BaseLayout::classObject());
    // Sending targets to the helpers class registers widget for it.
    helpers.self().send(runtime::Symbol("targets"), {widget.self()});
    // target_klasses answers the same registry whether asked of the base, a subclass or Layout.
    for (runtime::Class* asked : {&BaseLayout::classObject(), &helpers, &Layout::classObject()}) {
        Value registry = asked->self().send(runtime::Symbol("target_klasses"));
        EXPECT_TRUE(registry.asDictionary().get(widget.self()).identical(helpers.self())) << asked->name();
        EXPECT_TRUE(registry.asDictionary().get(platform::platformClass("NSView").self()).identical(NSViewHelpers::classObject().self()));
    }
}

TEST(LayoutParent, TheChainOfNamesStopsAtTheFirstOneNotAnswered)
{
    registerLibrary();
    auto view = std::make_shared<View>(Rect {10, 20, 600, 400});
    Value parent = Parent::classObject().newInstance({Value(view)});
    // Builds a __send__ of try followed by each name, so each name is sent to the previous result.
    auto chain = [&](std::vector<const char*> names) {
        std::vector<Value> args;
        args.push_back(sym("try"));
        for (const char* name : names)
            args.push_back(sym(name));
        return parent.send(runtime::Symbol("__send__"), runtime::Args(args.data(), args.size()));
    };
    struct Case {
        std::vector<const char*> names;
        Value expected;
    };
    const std::vector<Case> cases = {
        {{"frame", "origin"}, Value::list({10.0, 20.0})},
        {{"frame", "size"}, Value::list({600.0, 400.0})},
        {{"frame", "origin", "x"}, Value(10.0)},
        {{"frame", "origin", "y"}, Value(20.0)},
        {{"frame", "size", "width"}, Value(600.0)},
        {{"frame", "size", "height"}, Value(400.0)},
        {{"frame", "nothing", "x"}, Value()},
        {{}, Value(view)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chain(c.names), c.expected) << c.names.size();
    // try is not public.
    EXPECT_THROW(parent.send(runtime::Symbol("public_send"), {sym("try"), sym("frame")}), runtime::NoMethodError);
    Value empty = Parent::classObject().newInstance({Value()});
    EXPECT_TRUE(empty.send(runtime::Symbol("__send__"), {sym("try"), sym("frame"), sym("origin")}).isNil());
}

TEST(LayoutMetadata, IdsAccumulateAndTheLastIsTheElementsId)
{
    registerLibrary();
    Value view = platform::platformClass("NSView").newInstance();
    EXPECT_TRUE(view.send(runtime::Symbol("trellis_id")).isNil());
    EXPECT_FALSE(view.send(runtime::Symbol("trellis_meta")).asDictionary().contains(sym("trellis_ids")));
    // Each trellis_id= appends to trellis_ids, and trellis_id answers the last one.
    view.send(runtime::Symbol("trellis_id="), {sym("a")});
    view.send(runtime::Symbol("trellis_id="), {sym("b")});
    EXPECT_EQ(view.send(runtime::Symbol("trellis_id")), sym("b"));
    Value meta = view.send(runtime::Symbol("trellis_meta"));
    // trellis_meta answers the same dictionary on each call.
    EXPECT_TRUE(meta.identical(view.send(runtime::Symbol("trellis_meta"))));
    EXPECT_EQ(meta.asDictionary().get(sym("trellis_ids")), Value::list({sym("a"), sym("b")}));
}

TEST(LayoutMetadata, LayoutErrorsAreNotStandardErrors)
{
    registerLibrary();
    auto& rt = runtime::Runtime::instance();
    const char* names[] = {"NoContextError",   "ContextConflictError", "InvalidRootError",     "InvalidDeferredError",
                           "ApplyError",       "NoSuperviewError",     "NoCommonAncestorError"};
    for (const char* name : names) {
        runtime::Class& cls = rt.classNamed(std::string("Trellis::") + name);
        // Each layout error's direct superclass is Exception.
        EXPECT_EQ(cls.superclass(), &runtime::Exception::classObject()) << name;
    }
    EXPECT_EQ(rt.resolveConstant("Trellis::VERSION"), Value("0.9.0"));
    // TL is the same module under another name.
    EXPECT_TRUE(rt.resolveConstant("TL").identical(rt.resolveConstant("Trellis")));
}

} // namespace

/*
 * Tests a layout written as a C++ subclass, and the readers that the view macro adds to a layout
 * class. ProgressLayout registers its class once. It gives the class an allocator that makes
 * ProgressLayout objects and one style method per element id, so newInstance builds the screen
 * through layout() and those styles. The first test checks the built properties, the solved
 * frames, a constraint changed after the build, and a reapply. The second test defines readers on
 * a test class and checks that the first read builds the layout.
 */
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "lib/layout/Constraint.h"
#include "platform/classes/PlatformValues.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::Rect;

namespace {

// A screen written as the application writes its layouts: a C++ subclass with its own
// class, `layout` overridden, and one style method per element id.
class ProgressLayout : public Layout {
public:
    explicit ProgressLayout(runtime::Class& cls) : Layout(cls) { }

    static runtime::Class& classObject()
    {
        // The class is defined only on the first call, and later calls return the same class.
        // registerLibrary runs before Layout's class object is looked up. The allocator makes
        // newInstance return a ProgressLayout rather than a plain Layout.
        static runtime::Class& cls = [] () -> runtime::Class& {
            registerLibrary();
            runtime::Class& c = runtime::Runtime::instance().defineClass("ProgressLayout", &Layout::classObject());
            c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> {
                return std::make_shared<ProgressLayout>(k);
            });
            defineStyle(c, "panel", &ProgressLayout::panel_style);
            defineStyle(c, "label", &ProgressLayout::label_style);
            defineStyle(c, "bar", &ProgressLayout::bar_style);
            return c;
        }();
        return cls;
    }

    void layout() override
    {
        root(sym("panel"), Value(), StyleCall::block([this] {
            add(platform::platformClass("NSTextField").self(), sym("label"));
            add(nsview(), sym("bar"));
        }));
    }

    void panel_style() { s("frame", Value::list({0, 0, 400, 100})); }

    void label_style()
    {
        s("editable", false);
        s("stringValue", isReapplying() ? "Again" : "Working");
        s.constraints([this] {
            s("top", 10);
            s("left", 20);
            s("width", 200);
            s("height", 24);
        });
    }

    void bar_style()
    {
        s.constraints([this] {
            s("below", sym("label")).as<Constraint>().plus(8);
            s("left", 20);
            // The width constraint is kept so the test can change its constant later. Starting at
            // 0 gives the bar zero width until then.
            progress = s("width", 0).pointerAs<Constraint>();
            s("height", 6);
        });
    }

    std::shared_ptr<Constraint> progress;
};

TEST(LayoutSubclass, AScreenBuildsStylesAndKeepsItsConstraintsLive)
{
    auto value = ProgressLayout::classObject().newInstance();
    auto& screen = value.as<ProgressLayout>();
    auto root = viewOf(screen.view());
    auto label = screen.get(sym("label"));
    auto bar = viewOf(screen.get(sym("bar")));
    EXPECT_EQ(label.send(runtime::Symbol("stringValue")), Value("Working"));
    EXPECT_EQ(label.send(runtime::Symbol("isEditable")), Value(false));
    root->layoutSubtreeIfNeeded();
    // The panel is 100 high and the label sits 10 below its top with height 24, so in bottom-up
    // coordinates its y is 100 - 10 - 24 = 66.
    EXPECT_EQ(viewOf(label)->frame().origin, (platform::Point {20, 66}));
    // The bar's top is 8 below the label's bottom at 66, which gives 58. With height 6 its y is
    // 52, and its width is still 0.
    EXPECT_EQ(bar->frame(), (Rect {20, 52, 0, 6}));
    // The kept constraint's new constant takes effect on the next layout pass, which gives width
    // 180.
    screen.progress->equals(180);
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(bar->frame().size.width, 180);
    // reapplyAll reruns the styles with isReapplying() true, so label_style now sets "Again".
    screen.reapplyAll();
    EXPECT_EQ(label.send(runtime::Symbol("stringValue")), Value("Again"));
}

} // namespace

namespace {

TEST(LayoutSubclass, TheViewMacroDefinesReadersOfElements)
{
    TestLayoutClass cls;
    cls.layout([](Layout& l) { l.add(nsview(), sym("title")); });
    // Sending view to the class with two ids defines a reader for each, plus a writer ending in =,
    // which is used below for missing.
    cls.cls().self().send(runtime::Symbol("view"), {sym("title"), sym("missing")});
    auto layout = cls.make();
    Value self(layout);
    // The reader builds the layout on first use and keeps what it found.
    Value title = self.send(runtime::Symbol("title"));
    EXPECT_TRUE(layout->isBuilt());
    EXPECT_TRUE(title.identical(layout->get(sym("title"))));
    // An id with no element reads as nil. Its writer stores the given value, and the reader then
    // returns that value.
    EXPECT_TRUE(self.send(runtime::Symbol("missing")).isNil());
    self.send(runtime::Symbol("missing="), {title});
    EXPECT_TRUE(self.send(runtime::Symbol("missing")).identical(title));
}

} // namespace

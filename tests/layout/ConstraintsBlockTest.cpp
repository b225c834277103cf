/*
 * Tests the constraints block of the layout DSL, using a Panel whose layout builds title, bar and
 * side views and whose style methods declare constraints. Style-method constraints are installed
 * only once the whole tree exists, relations go on the nearest common ancestor, and sizes go on
 * the view itself. A kept Constraint updates its installed constant directly, and reapplyAll
 * installs an equal second set. Outside a layout context a block is installed before the call
 * returns. An error reaches the caller, keeps what was already installed, and still leaves the
 * layout usable for later blocks.
 */
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "lib/layout/Constraint.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/LayoutConstraint.h"
#include "runtime/ArgumentError.h"
#include "runtime/Exception.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::LayoutAttribute;
using platform::Rect;
using platform::View;

namespace {


// A 600 × 400 panel with a title placed by constraints in its style method, a bar below
// the title, and a side view constrained later from outside.
struct Panel {
    TestLayoutClass cls;
    std::shared_ptr<Constraint> titleWidth;
    // 99 is a sentinel, so the later expectation of 0 proves the count was really taken inside the
    // layout block.
    std::size_t installedDuringLayout = 99;

    Panel()
    {
        cls.layout([this](Layout& l) {
            l.root(sym("panel"), Value(), block([this, &l] {
                l.add(nsview(), sym("title"));
                l.add(nsview(), sym("bar"));
                l.add(nsview(), sym("side"));
                // This is read while the layout block is still running, before the style blocks
                // have been installed.
                installedDuringLayout = viewOf(l.get(sym("title")))->constraints().size();
            }));
        });
        cls.style("panel", [](Layout& l) { l.s("frame", Value::list({0, 0, 600, 400})); });
        cls.style("title", [this](Layout& l) {
            l.s.constraints([this, &l] {
                l.s("top", 29);
                l.s("left", 300);
                // The title's width Constraint is kept so tests can change it after it is
                // installed.
                titleWidth = l.s("width", 20).pointerAs<Constraint>();
                l.s("height", 10);
            });
        });
        cls.style("bar", [](Layout& l) {
            l.s.constraints([&l] {
                // The bar's top is placed 8 below the title's bottom. In the unflipped panel that
                // is 361 − 8 − 50 = 303 for the bar's origin.
                l.s("below", sym("title")).as<Constraint>().plus(8);
                l.s("left", 300);
                // A size list becomes two constraints, width 100 and height 50, both on the bar
                // itself.
                l.s("size", Value::list({100, 50}));
            });
        });
    }
};

// This lists each installed constraint's first attribute in install order, so tests can check both
// placement and order.
std::vector<LayoutAttribute> attributesOf(const View& view)
{
    std::vector<LayoutAttribute> attributes;
    for (const auto& c : view.constraints())
        attributes.push_back(c->firstAttribute());
    return attributes;
}

// The root holds the title's top and left, then the bar's top and left, in that order. Index 2 is
// the bar's top, and its second item is the title.
TEST(ConstraintsBlock, StyleMethodsInstallOnTheNearestCommonAncestorOnceTheTreeExists)
{
    Panel panel;
    auto layout = panel.cls.make();
    auto root = viewOf(layout->view());
    auto title = viewOf(layout->get(sym("title")));
    auto bar = viewOf(layout->get(sym("bar")));
    EXPECT_EQ(panel.installedDuringLayout, 0u);
    EXPECT_FALSE(title->translatesAutoresizingMaskIntoConstraints());
    // Relations to the superview, and between siblings, go on the parent; sizes on the view.
    EXPECT_EQ(attributesOf(*root), (std::vector<LayoutAttribute> {LayoutAttribute::Top, LayoutAttribute::Left,
                                                                    LayoutAttribute::Top, LayoutAttribute::Left}));
    EXPECT_EQ(attributesOf(*title), (std::vector<LayoutAttribute> {LayoutAttribute::Width, LayoutAttribute::Height}));
    EXPECT_EQ(attributesOf(*bar), (std::vector<LayoutAttribute> {LayoutAttribute::Width, LayoutAttribute::Height}));
    EXPECT_TRUE(root->constraints()[2]->secondItem() == title);

    // In a panel 400 high that is not flipped, top 29 with height 10 gives y = 400 − 29 − 10 =
    // 361.
    root->layoutSubtreeIfNeeded();
    // Top-down: 29 below the panel's top edge in an unflipped panel of height 400.
    EXPECT_EQ(title->frame(), (Rect {300, 361, 20, 10}));
    EXPECT_EQ(bar->frame(), (Rect {300, 303, 100, 50}));
}

// The installed constant follows each change: 45, then 45 + 590 = 635, then back to 45 after minus
// 590.
TEST(ConstraintsBlock, AKeptConstraintChangesItsInstalledConstantAtOnce)
{
    Panel panel;
    auto layout = panel.cls.make();
    auto root = viewOf(layout->view());
    auto title = viewOf(layout->get(sym("title")));
    ASSERT_TRUE(panel.titleWidth);
    const auto& installed = *panel.titleWidth->resolved().front();
    panel.titleWidth->equals(45);
    EXPECT_EQ(installed.constant(), 45);
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(title->frame().size.width, 45);
    panel.titleWidth->plus(590);
    EXPECT_EQ(installed.constant(), 635);
    panel.titleWidth->minus(590);
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(title->frame().size.width, 45);
}

// reapplyAll adds a duplicate of every constraint instead of replacing them (title 2 → 4, root 4 →
// 8). Equal duplicates leave the frames unchanged.
TEST(ConstraintsBlock, ReapplyInstallsASecondEqualSet)
{
    Panel panel;
    auto layout = panel.cls.make();
    auto root = viewOf(layout->view());
    auto title = viewOf(layout->get(sym("title")));
    layout->reapplyAll();
    EXPECT_EQ(title->constraints().size(), 4u);
    EXPECT_EQ(root->constraints().size(), 8u);
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(title->frame(), (Rect {300, 361, 20, 10}));
}

TEST(ConstraintsBlock, OutsideAnyContextTheBlockIsInstalledBeforeConstraintsReturns)
{
    Panel panel;
    auto layout = panel.cls.make();
    layout->view();
    auto side = viewOf(layout->get(sym("side")));
    EXPECT_TRUE(side->translatesAutoresizingMaskIntoConstraints());
    // top_left adds two constraints on the root (4 → 6), while min_width adds a single width on
    // the side view itself.
    layout->constraints(sym("side"), block([&] {
        layout->s("top_left", Value::dictionary({{sym("x"), 20}, {sym("y"), 18}}));
        layout->s("min_width", 100);
    }));
    EXPECT_EQ(attributesOf(*viewOf(layout->view())).size(), 6u);
    EXPECT_EQ(attributesOf(*side), (std::vector<LayoutAttribute> {LayoutAttribute::Width}));
    EXPECT_FALSE(layout->hasContext());
    // An empty block turns the translation off and installs nothing.
    auto other = std::make_shared<View>();
    viewOf(layout->view())->addSubview(other);
    // The view is passed as a value rather than an id.
    layout->constraints(Value(other), block([] {}));
    EXPECT_FALSE(other->translatesAutoresizingMaskIntoConstraints());
    EXPECT_TRUE(other->constraints().empty());
}


TEST(ConstraintsBlock, ErrorsReachTheCallerAndLeaveTheLayoutUsable)
{
    Panel panel;
    auto layout = panel.cls.make();
    layout->view();
    auto stray = std::make_shared<View>();
    auto title = viewOf(layout->get(sym("title")));
    std::size_t before = title->constraints().size();
    // The width is installed before the left constraint on a view outside the tree fails. So the
    // title keeps one more constraint than before, and the height after the failure is never made.
    EXPECT_EQ(messageOf([&] {
        layout->constraints(sym("title"), block([&] {
            layout->s("width", 5);
            layout->s("left", Value(stray));
            layout->s("height", 5);
        }));
    }, "Trellis::NoCommonAncestorError"),
              "No common ancestors between " + Value(title).toText() + " and " + Value(stray).toText());
    EXPECT_EQ(title->constraints().size(), before + 1);  // the width before the failing one stays

    // A nil target and an unknown id are both reported as ArgumentError. The context is still
    // cleared after each one.
    EXPECT_EQ(messageOf([&] { layout->constraints(sym("title"), block([&] { layout->s("above", Value()); })); },
                        "ArgumentError"),
              "`nil` is not a valid target for making a `above` constraint.");
    EXPECT_EQ(messageOf([&] { layout->constraints(sym("nothing"), block([] {})); }, "ArgumentError"),
              "No element with the id :nothing to constrain");
    EXPECT_FALSE(layout->hasContext());

    // Later blocks are installed as usual.
    layout->constraints(sym("side"), block([&] { layout->s("height", 12); }));
    EXPECT_EQ(viewOf(layout->get(sym("side")))->constraints().size(), 1u);
}

} // namespace

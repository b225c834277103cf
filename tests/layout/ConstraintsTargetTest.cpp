/*
 * Tests for ConstraintsTarget. Statements from ConstraintLanguage are recorded on a target bound
 * to one view. apply_all_constraints then turns them into platform constraints, each installed on
 * the nearest view that contains both the constrained view and the view it refers to. The Tree
 * fixture builds a three-level hierarchy and a runtime object whose get_view maps symbols to
 * views; the tests pass that object as the layout argument, and the title, panel and root cases
 * name their views by those symbols. The tests cover equality, the holder chosen for each kind of
 * relation, failure across separate trees, solving into frames with live constants, point
 * statements, and the same calls made by name through the runtime.
 */
#include <map>

#include <gtest/gtest.h>

#include "lib/layout/ConstraintBuilderRegistration.h"
#include "lib/layout/ConstraintLanguage.h"
#include "lib/layout/ConstraintsTarget.h"
#include "platform/views/LayoutConstraint.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Exception.h"
#include "runtime/Runtime.h"

using namespace qw;
using layout::Constraint;
using layout::ConstraintLanguage;
using layout::ConstraintsTarget;
using platform::Rect;
using platform::View;
using runtime::Value;

namespace {

using qw::runtime::sym;

// A 600 × 400 root holding a panel, which holds `view` and its sibling `title`; a stand-in
// layout answers `get_view` for the ids of the three.
struct Tree {
    // The root is 600 × 400 and the panel sits at (50, 50) and is 500 × 300, so panel-relative
    // constants are checked against a height of 300.
    std::shared_ptr<View> root = std::make_shared<View>(Rect{0, 0, 600, 400});
    std::shared_ptr<View> panel = std::make_shared<View>(Rect{50, 50, 500, 300});
    // Made with no frame, so once the tests install constraints, its frame comes only from them.
    std::shared_ptr<View> view = std::make_shared<View>();
    std::shared_ptr<View> title = std::make_shared<View>(Rect{10, 200, 100, 40});
    // Instance of an anonymous class that answers get_view; the tests hand it to
    // apply_all_constraints.
    Value layout;

    Tree()
    {
        // Runs on every Tree construction, including once per case in the table-driven test.
        layout::registerConstraintBuilder();
        root->addSubview(panel);
        panel->addSubview(view);
        panel->addSubview(title);
        // Turns off autoresizing-mask translation, so the view's mask adds no constraints of its
        // own beside those the tests install.
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        runtime::Class& cls = runtime::Runtime::instance().anonymousClass();
        // The view itself is not listed; any id other than these three makes get_view answer an
        // empty Value.
        std::vector<std::pair<Value, Value>> ids = {{sym("title"), Value(title)}, {sym("panel"), Value(panel)},
                                                    {sym("root"), Value(root)}};
        // The lambda captures ids by value, so the lookup keeps working after the constructor's
        // locals are gone.
        cls.define("get_view", [ids](const runtime::Call& call) {
            for (const auto& [id, found] : ids)
                if (id == call.arg(0))
                    return found;
            return Value();
        });
        layout = cls.newInstance();
    }

    // Looks the statement up by name and performs it on the target with these arguments, answering
    // the Constraint it records; name must be a statement ConstraintLanguage knows, since find's
    // result is dereferenced.
    std::shared_ptr<Constraint> state(ConstraintsTarget& target, const char* name, std::initializer_list<Value> args)
    {
        return ConstraintLanguage::perform(target, *ConstraintLanguage::find(name), runtime::Args(args.begin(), args.size()));
    }
};

} // namespace

// A target equals only itself among targets, yet also equals the view it was made for; two targets
// on the same view differ, and == sent through the runtime agrees.
TEST(ConstraintsTarget, EqualsItselfAndItsOwnView)
{
    Tree t;
    auto target = ConstraintsTarget::make(t.view);
    auto other = ConstraintsTarget::make(t.view);
    EXPECT_EQ(Value(target), Value(target));
    EXPECT_NE(Value(target), Value(other));
    EXPECT_EQ(Value(target), Value(t.view));
    EXPECT_NE(Value(target), Value(t.title));
    EXPECT_EQ(Value(target).send("==", {Value(t.view)}), Value(true));
}

// Each case builds a fresh Tree, performs one statement and checks that every installed constraint
// sits on the expected holder.
TEST(ConstraintsTarget, InstallsEachConstraintOnTheNearestCommonAncestor)
{
    struct Case {
        const char* statement;
        Value value;
        const char* holder;
    };
    const Case cases[] = {
        {"top", 29, "panel"},                  // the view and its superview
        {"below", sym("title"), "panel"},      // two siblings
        {"width", sym("self"), "view"},        // the view and itself
        {"height", 10, "view"},                // a plain size
        {"left", sym("root"), "root"},         // an ancestor of the other
        {"size", Value::list({4, 5}), "view"}, // both members on the view
    };
    for (const auto& k : cases) {
        Tree t;
        // Holder names map to raw pointers because holder() is compared against a View pointer.
        std::map<std::string, View*> views = {{"panel", t.panel.get()}, {"view", t.view.get()}, {"root", t.root.get()}};
        auto target = ConstraintsTarget::make(t.view);
        t.state(*target, k.statement, {k.value});
        auto installed = target->apply_all_constraints(t.layout, t.view);
        // ASSERT stops the whole test at the first case that installs nothing, naming that
        // statement.
        ASSERT_FALSE(installed.empty()) << k.statement;
        for (const auto& p : installed)
            EXPECT_EQ(p->holder(), views[k.holder]) << k.statement;
    }
}

// Statements apply in order: width installs, top against a view outside the tree throws, and
// height is never reached.
TEST(ConstraintsTarget, ViewsWithoutACommonAncestorAreReportedByTheirDescriptions)
{
    Tree t;
    auto stray = std::make_shared<View>();
    auto target = ConstraintsTarget::make(t.view);
    t.state(*target, "width", {20});
    // stray has no superview and is not in the Tree, so it shares no ancestor with view.
    t.state(*target, "top", {Value(stray)});
    t.state(*target, "height", {10});
    try {
        target->apply_all_constraints(t.layout, t.view);
        FAIL() << "installed across two trees";
    } catch (const runtime::Exception& e) {
        EXPECT_TRUE(e.isA("Trellis::NoCommonAncestorError"));
        // The message is built from the text forms of both views, the target's view first.
        EXPECT_EQ(e.message(), "No common ancestors between " + Value(t.view).toText() + " and " + Value(stray).toText());
    }
    // The width before the failing constraint stays installed; the height is not.
    ASSERT_EQ(t.view->constraints().size(), 1u);
    EXPECT_EQ(t.view->constraints()[0]->firstAttribute(), platform::LayoutAttribute::Width);
    EXPECT_TRUE(t.panel->constraints().empty());
    // The failing constraint keeps its resolution.
    EXPECT_TRUE(target->constraints()[1]->isResolved());
    // The height statement at index 2 was never reached, so it stays unresolved.
    EXPECT_FALSE(target->constraints()[2]->isResolved());
}

TEST(ConstraintsTarget, InstalledConstraintsAreSolvedIntoFramesAndFollowLiveConstants)
{
    Tree t;
    auto target = ConstraintsTarget::make(t.view);
    t.state(*target, "top", {29});
    t.state(*target, "left", {300});
    // Keeping the Constraint returned for width lets the test change its constant after
    // installation.
    auto width = t.state(*target, "width", {20});
    t.state(*target, "height", {10});
    auto installed = target->apply_all_constraints(t.layout, t.view);
    EXPECT_EQ(installed.size(), 4u);

    t.root->layoutSubtreeIfNeeded();
    // The panel is 300 high and not flipped: a top of 29 and a height of 10 put the
    // origin at 300 - 29 - 10.
    EXPECT_EQ(t.view->frame(), (Rect{300, 261, 20, 10}));

    // equals on an installed constraint changes its constant in place; the next layout pass widens
    // the frame from 20 to 45 without reinstalling anything.
    width->equals(45);
    t.root->layoutSubtreeIfNeeded();
    EXPECT_EQ(t.view->frame(), (Rect{300, 261, 45, 10}));

    // Index 1 is left, the second statement performed, so constraints() keeps the order of the
    // statements.
    auto left = target->constraints()[1];
    // plus adds to the constant: 300 + 590 = 890.
    left->plus(590);
    t.root->layoutSubtreeIfNeeded();
    EXPECT_EQ(t.view->frame().origin.x, 890);
    // minus returns the constraint, so calls chain: 890 - 590 - 590 = -290.
    left->minus(590).minus(590);
    t.root->layoutSubtreeIfNeeded();
    EXPECT_EQ(t.view->frame().origin.x, -290);
}

TEST(ConstraintsTarget, APointPlacesBothEdgesAndMovesWithItsPair)
{
    Tree t;
    auto target = ConstraintsTarget::make(t.view);
    // top_left takes a dictionary with x and y and yields two constraints, left and then top, both
    // installed on the panel.
    auto corner = t.state(*target, "top_left", {Value::dictionary({{sym("x"), 20}, {sym("y"), 18}})});
    t.state(*target, "width", {550});
    t.state(*target, "height", {40});
    auto installed = target->apply_all_constraints(t.layout, t.view);
    ASSERT_EQ(installed.size(), 4u);
    EXPECT_EQ(installed[0]->firstAttribute(), platform::LayoutAttribute::Left);
    EXPECT_EQ(installed[1]->firstAttribute(), platform::LayoutAttribute::Top);
    EXPECT_EQ(installed[0]->holder(), t.panel.get());
    EXPECT_EQ(installed[1]->holder(), t.panel.get());
    t.root->layoutSubtreeIfNeeded();
    // In the unflipped panel, y = 300 - 18 - 40 = 242.
    EXPECT_EQ(t.view->frame(), (Rect{20, 300 - 18 - 40, 550, 40}));

    // The dictionary moves the pair together: x becomes 20 + 5 = 25, and the expected y is 300 -
    // 16 - 40 = 244.
    corner->plus(Value::dictionary({{sym("right"), 5}, {sym("down"), 2}}));
    t.root->layoutSubtreeIfNeeded();
    EXPECT_EQ(t.view->frame(), (Rect{25, 300 - 16 - 40, 550, 40}));
}

// Runs the same operations by name: the class object builds a target from a view, add_constraints
// takes a list, and apply_all_constraints answers a list of platform constraints.
TEST(ConstraintsTarget, ByName)
{
    Tree t;
    Value target = ConstraintsTarget::classObject().newInstance({Value(t.view)});
    EXPECT_EQ(target.send("view").objectPointer(), t.view);
    // Builds a constraint on the view's top outside any target; equals then sets its constant to
    // 3.
    auto top = Constraint::make(Value(t.view), sym("top"));
    top->equals(Value(3));
    target.send("add_constraints", {Value::list({Value(top)})});
    EXPECT_EQ(target.send("constraints").asList().size(), 1u);
    Value installed = target.send("apply_all_constraints", {t.layout, Value(t.view)});
    ASSERT_EQ(installed.asList().size(), 1u);
    EXPECT_EQ(installed.asList()[0].as<platform::LayoutConstraint>().holder(), t.panel.get());
}

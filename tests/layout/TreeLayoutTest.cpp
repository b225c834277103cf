/*
 * Tests for tree layouts. A test class declares a layout method and style methods keyed by element
 * id, and make() creates a layout from it. The first view() or build() runs the layout method
 * once: each named element is styled as it is added, then the block passed with it runs, and
 * deferred blocks wait until the outermost context closes. Further cases cover reapplying styles,
 * lookups and sibling searches by id, removal, child layouts nested as elements, the rules for
 * root, preset roots held weakly, recovery after a failed build, and the search order of the
 * view-tree helpers.
 */
#include <gtest/gtest.h>

#include "common/LogCapture.h"
#include "LayoutTestSupport.h"
#include "lib/layout/ViewTree.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/ArgumentError.h"
#include "runtime/Exception.h"
#include "runtime/RuntimeError.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::Rect;
using platform::View;

namespace {



// A screen with a title, two rows in a list box and a footer; style methods and blocks
// write down their order, and each style method defers a block.
struct Screen {
    // Every layout method, style method and block appends its tag here, so the tests can compare
    // the exact order in which they ran.
    std::vector<std::string> log;
    TestLayoutClass cls;

    Screen()
    {
        // The root takes the screen id and a block that adds title, list and an unnamed view; the
        // list's own block adds the two rows under the list, not under the root.
        cls.layout([this](Layout& l) {
            log.push_back("layout");
            l.root(sym("screen"), Value(), block([this, &l] {
                l.add(nsview(), sym("title"));
                l.add(nsview(), sym("list"), block([this, &l] {
                    log.push_back("list block");
                    l.add(nsview(), sym("row"));
                    l.add(nsview(), sym("row"));
                }));
                // With no id this element has no style method, and reapplyAll does not revisit it.
                l.add(nsview(), Value(), block([this] { log.push_back("unnamed block"); }));
            }));
        });
        cls.style("screen", [this](Layout& l) {
            log.push_back("screen_style");
            l.s("frame", Value::list({0, 0, 600, 400}));
        });
        cls.style("title", [this](Layout& l) {
            // isReapplying tells the first build from a reapplyAll pass, so the log shows which
            // pass ran this style.
            log.push_back(l.isReapplying() ? "title_style again" : "title_style");
            l.s("frame", Value::list({10, 350, 200, 30}));
            // Only the initial block runs on the first build and only the reapply block runs on
            // reapplyAll, as the two expected logs below show.
            l.reapply(block([this] { log.push_back("title reapply block"); }));
            l.initial(block([this] { log.push_back("title initial block"); }));
            l.deferred(Value(), block([this, &l] {
                // Deferred blocks see the whole tree.
                EXPECT_FALSE(l.get(sym("row")).isNil());
                log.push_back("title deferred");
            }));
        });
        cls.style("list", [this](Layout&) { log.push_back("list_style"); });
        cls.style("row", [this](Layout& l) {
            log.push_back("row_style");
            // The row is the style target and already sits inside the list when its style runs, so
            // an element is inserted into its parent before it is styled.
            EXPECT_TRUE(viewOf(l.target())->superview() == viewOf(l.get(sym("list"))).get());
        });
    }
};

TEST(TreeLayout, BuildsOnceStylingEachElementBeforeItsBlockAndRunsDeferredBlocksLast)
{
    Screen screen;
    auto layout = screen.cls.make();
    // build returns the layout itself.
    EXPECT_EQ(&layout->build(), layout.get());
    Value root = layout->view();
    // view() builds only once; the second call returns the same root without running the layout
    // method again.
    EXPECT_TRUE(root.identical(layout->view()));
    // Each element's style runs before the block passed with it (list_style before list block),
    // and the title's deferred block waits for the whole build, after even the unnamed block.
    EXPECT_EQ(screen.log, (std::vector<std::string> {"layout", "screen_style", "title_style", "title initial block",
                                                     "list_style", "list block", "row_style", "row_style",
                                                     "unnamed block", "title deferred"}));
    auto view = viewOf(root);
    EXPECT_EQ(view->frame(), (Rect {0, 0, 600, 400}));
    ASSERT_EQ(view->subviews().size(), 3u);
    EXPECT_EQ(view->subviews()[0]->frame(), (Rect {10, 350, 200, 30}));
    EXPECT_EQ(viewOf(layout->get(sym("list")))->subviews().size(), 2u);
    // Once the build has finished, no context is left open.
    EXPECT_FALSE(layout->hasContext());
}

TEST(TreeLayout, ReapplyRunsTheStyleMethodsOfNamedElementsAgain)
{
    Screen screen;
    auto layout = screen.cls.make();
    layout->view();
    screen.log.clear();
    layout->reapplyAll();
    // In order of first naming; no blocks given to add; a deferred block runs as soon as
    // its style method's outermost context ends.
    EXPECT_EQ(screen.log, (std::vector<std::string> {"screen_style", "title_style again", "title reapply block",
                                                     "title deferred", "list_style", "row_style", "row_style"}));
    EXPECT_TRUE(layout->isInitial());
}

TEST(TreeLayout, ReapplyOnAnUnbuiltLayoutBuildsItFirst)
{
    Screen screen;
    auto layout = screen.cls.make();
    // On a layout never viewed, reapplyAll builds it first, so the rows are styled twice by the
    // build and twice by the reapply: four row_style entries.
    layout->reapplyAll();
    EXPECT_EQ(std::count(screen.log.begin(), screen.log.end(), "row_style"), 4);
    // Given nil outside any style method, reapply and initial raise ArgumentError.
    EXPECT_THROW(layout->reapply(Value()), runtime::ArgumentError);
    EXPECT_THROW(layout->initial(Value()), runtime::ArgumentError);
}

TEST(TreeLayout, LookupsByElementId)
{
    TestLayoutClass cls;
    cls.layout([](Layout& l) {
        l.add(nsview(), sym("row"));
        l.add(nsview(), sym("row"));
        l.add(nsview(), sym("row"));
        l.add(nsview());
    });
    auto layout = cls.make();
    layout->view();
    // all returns every element with the id in the order they were added; get is the first of them
    // and last the last.
    Value rows = layout->all(sym("row"));
    ASSERT_EQ(rows.asList().size(), 3u);
    EXPECT_TRUE(layout->get(sym("row")).identical(rows.asList()[0]));
    EXPECT_TRUE(layout->last(sym("row")).identical(rows.asList()[2]));
    EXPECT_TRUE(layout->nth(sym("row"), 1).identical(rows.asList()[1]));
    // nth counts from zero; a negative index counts from the end (-1 is the third row), and an
    // index past the end gives nil.
    EXPECT_TRUE(layout->nth(sym("row"), -1).identical(rows.asList()[2]));
    EXPECT_TRUE(layout->nth(sym("row"), 3).isNil());
    EXPECT_TRUE(layout->get(sym("none")).isNil());
    EXPECT_TRUE(layout->all(sym("none")).asList().empty());
    // Each element answers trellis_id with the id it was added under.
    EXPECT_EQ(rows.asList()[0].send(runtime::Symbol("trellis_id")), sym("row"));
    // The layout made the default root, a zero-frame NSView, with its first add.
    auto root = viewOf(layout->view());
    EXPECT_EQ(&root->objectClass(), &platform::platformClass("NSView"));
    EXPECT_EQ(root->frame(), Rect());
    EXPECT_EQ(root->subviews().size(), 4u);
    // Sibling searches.
    EXPECT_TRUE(layout->next(sym("row"), rows.asList()[0]).identical(rows.asList()[1]));
    EXPECT_TRUE(layout->prev(sym("row"), rows.asList()[2]).identical(rows.asList()[1]));
    EXPECT_TRUE(layout->next(sym("row"), rows.asList()[2]).isNil());
    EXPECT_TRUE(layout->next(sym("none"), rows.asList()[0]).isNil());
    // The root has no siblings, so a prev search starting from it finds nothing.
    EXPECT_TRUE(layout->prev(sym("row"), layout->view()).isNil());
    // nearest starting at the root searches the root's subtree first and finds the first row.
    EXPECT_TRUE(layout->nearest(sym("row"), layout->view()).identical(rows.asList()[0]));

    // forget returns the three rows and drops only their id lookups; the views stay in the tree,
    // so the root still has four subviews.
    Value forgotten = layout->forget(sym("row"));
    EXPECT_EQ(forgotten.asList().size(), 3u);
    EXPECT_TRUE(layout->get(sym("row")).isNil());
    EXPECT_EQ(root->subviews().size(), 4u);
}

TEST(TreeLayout, RemoveTakesTheElementsOutOfTheTree)
{
    TestLayoutClass cls;
    cls.layout([](Layout& l) {
        l.add(nsview(), sym("row"));
        l.add(nsview(), sym("keep"));
    });
    auto layout = cls.make();
    layout->view();
    Value row = layout->get(sym("row"));
    // remove returns the removed elements and detaches each from its superview, which leaves only
    // keep under the root.
    EXPECT_EQ(layout->remove(sym("row")).asList().size(), 1u);
    EXPECT_EQ(viewOf(row)->superview(), nullptr);
    EXPECT_EQ(viewOf(layout->view())->subviews().size(), 1u);
}

TEST(TreeLayout, AChildLayoutIsBuiltWhenAddedAndStyledAsAnElementOfItsParent)
{
    // Static so that the parent's non-capturing layout lambda can refer to it.
    static TestLayoutClass child;
    child.layout([](Layout& l) { l.root(nsview(), sym("inner")); });
    child.style("inner", [](Layout& l) { l.s("frame", Value::list({0, 0, 50, 50})); });
    TestLayoutClass parent;
    // Adding a layout class as an element makes a child layout, and that child's built root view
    // becomes the panel in the parent's tree.
    parent.layout([](Layout& l) { l.add(child.cls().self(), sym("panel")); });
    Value styledTarget;
    parent.style("panel", [&](Layout& l) { styledTarget = l.target(); });
    auto layout = parent.make();
    layout->view();
    // get returns the child layout object, while getView and the panel's style target both give
    // the child's root view.
    auto childLayout = layout->get(sym("panel")).pointerAs<Layout>();
    ASSERT_TRUE(childLayout);
    EXPECT_TRUE(layout->getView(sym("panel")).identical(childLayout->view()));
    EXPECT_TRUE(styledTarget.identical(childLayout->view()));
    EXPECT_EQ(viewOf(childLayout->view())->frame(), (Rect {0, 0, 50, 50}));
    ASSERT_EQ(layout->childLayouts().size(), 1u);
    // The child's root view is placed directly inside the parent's root.
    EXPECT_EQ(viewOf(childLayout->view())->superview(), viewOf(layout->view()).get());
    // Re-applying the parent styles the child's root and then re-applies the child.
    styledTarget = Value();
    layout->reapplyAll();
    EXPECT_TRUE(styledTarget.identical(childLayout->view()));
}

TEST(TreeLayout, RootRules)
{
    TestLayoutClass twice;
    twice.layout([](Layout& l) {
        l.root(nsview());
        l.root(nsview());
    });
    // A second root call in the same layout method raises ContextConflictError.
    EXPECT_EQ(messageOf([&] { twice.make()->view(); }, "Trellis::ContextConflictError"), "Already created the root view");

    TestLayoutClass addAfterRoot;
    addAfterRoot.layout([](Layout& l) {
        l.root(nsview());
        l.add(nsview());
    });
    // A root given no block closes its context at once, so the add that follows finds no open
    // context.
    EXPECT_EQ(messageOf([&] { addAfterRoot.make()->view(); }, "Trellis::NoContextError"),
              "No top level view specified (missing outer 'create' method?)");

    TestLayoutClass plain;
    auto layout = plain.make();
    // Outside the layout method root is refused, and add is refused because no context is open.
    EXPECT_EQ(messageOf([&] { layout->root(nsview()); }, "Trellis::InvalidRootError"),
              "You should only create a 'root' view from inside the 'layout' method (use 'create' elsewhere)");
    EXPECT_EQ(messageOf([&] { layout->add(nsview()); }, "Trellis::NoContextError"),
              "No top level view specified (missing outer 'create' method?)");
    // A layout that declares nothing still gets its default root.
    EXPECT_FALSE(layout->view().isNil());
    // Once view() has made the default root, a further root call conflicts with it.
    EXPECT_EQ(messageOf([&] { layout->root(nsview()); }, "Trellis::ContextConflictError"), "Already created the root view");
    // After the build, add works inside a context opened on an element.
    layout->context(layout->view(), block([&] { layout->add(nsview(), sym("late")); }));
    EXPECT_EQ(viewOf(layout->view())->subviews().size(), 1u);
}

TEST(TreeLayout, APresetRootIsTheRootAndIsHeldWeakly)
{
    auto preset = std::make_shared<View>(Rect {0, 0, 10, 10});
    TestLayoutClass bySymbol;
    bySymbol.layout([](Layout& l) { l.root(sym("main")); });
    // A root option passed to make becomes the root, and root(sym) inside the layout method only
    // gives that view the id main.
    auto layout = bySymbol.make(Value::dictionary({{sym("root"), Value(preset)}}));
    EXPECT_TRUE(layout->view().identical(Value(preset)));
    EXPECT_TRUE(layout->get(sym("main")).identical(Value(preset)));

    TestLayoutClass other;
    platform::LogCapture log;
    other.layout([](Layout& l) {
        EXPECT_THROW(l.root(nsview()), runtime::Exception);  // not the preset root
        EXPECT_THROW(l.root(nsview()), runtime::Exception);  // root creation is closed now
    });
    auto mismatched = other.make(Value::dictionary({{sym("root"), Value(preset)}}));
    // After both failed root calls the layout has no root: view() returns nil and a warning is
    // logged.
    EXPECT_TRUE(mismatched->view().isNil());
    EXPECT_TRUE(log.contains("Warning! No root view was set in TreeLayout#layout. Did you mean to call `root`?"));

    TestLayoutClass unnamed;
    // The preset view is held only by the temporary options dictionary, which is gone by the time
    // view() runs.
    auto weak = unnamed.make(Value::dictionary({{sym("root"), Value(std::make_shared<View>())}}));
    weak->view();
    EXPECT_FALSE(weak->isBuilt());  // nothing else kept the preset root alive
}

// A build that fails leaves no duty to run deferred blocks behind: later contexts of the
// same layout run theirs.
TEST(TreeLayout, AFailedBuildLeavesTheLayoutUsable)
{
    TestLayoutClass cls;
    bool fail = true;
    bool staleRan = false;
    cls.layout([&](Layout& l) {
        l.add(nsview(), sym("row"), block([&] {
            // This block is registered inside a build that then throws, so it must not run in any
            // later context.
            l.deferred(Value(), block([&] { staleRan = true; }));
            if (fail)
                throw runtime::RuntimeError("style failure");
        }));
    });
    auto layout = cls.make();
    EXPECT_THROW(layout->view(), runtime::RuntimeError);
    // The throw closes every context the build had opened.
    EXPECT_FALSE(layout->hasContext());
    fail = false;
    auto element = std::make_shared<View>();
    bool ran = false;
    // A context on a fresh, unrelated element runs its own deferred block when it ends, and the
    // block left over from the failed build stays discarded.
    layout->context(Value(element), block([&] { layout->deferred(Value(), block([&] { ran = true; })); }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(staleRan);
}

TEST(ViewTree, NearestSearchesTheSubtreeThenSiblingsThenUpwards)
{
    registerLibrary();
    auto top = std::make_shared<View>();
    auto left = std::make_shared<View>();
    auto right = std::make_shared<View>();
    auto leftChild = std::make_shared<View>();
    auto rightChild = std::make_shared<View>();
    top->addSubview(left);
    top->addSubview(right);
    left->addSubview(leftChild);
    right->addSubview(rightChild);
    std::vector<View*> order;
    // The predicate never matches, so the search visits every reachable view and returns nil;
    // order records the sequence of visits.
    Value none = nearestTo(Value(leftChild), [&](const Value& v) {
        order.push_back(viewOf(v).get());
        return false;
    });
    EXPECT_TRUE(none.isNil());
    // From leftChild: itself (it has no subviews), then its parent left, then left's sibling right
    // with right's subtree, then top.
    EXPECT_EQ(order, (std::vector<View*> {leftChild.get(), left.get(), right.get(), rightChild.get(), top.get()}));
    order.clear();
    nearestTo(Value(left), [&](const Value& v) {
        order.push_back(viewOf(v).get());
        return false;
    });
    // Starting at left, its own subtree (leftChild) comes before its sibling right.
    EXPECT_EQ(order, (std::vector<View*> {left.get(), leftChild.get(), right.get(), rightChild.get(), top.get()}));
    // The search returns the first view the predicate accepts, here rightChild, which is reached
    // in the sibling step.
    EXPECT_TRUE(nearestTo(Value(left), [&](const Value& v) { return viewOf(v) == rightChild; }).identical(Value(rightChild)));
    EXPECT_TRUE(siblingsOf(Value(top)).empty());
    // The siblings include the view itself, so left and right make two; top has no superview and
    // so has none.
    EXPECT_EQ(siblingsOf(Value(left)).size(), 2u);
}

} // namespace

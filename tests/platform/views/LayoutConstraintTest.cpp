#include <gtest/gtest.h>

#include "common/LogCapture.h"
#include "platform/views/LayoutConstraint.h"
#include "platform/views/LayoutEngine.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/ArgumentError.h"

using namespace qw::platform;
using A = LayoutAttribute;
using R = LayoutRelation;

namespace {

// A 400 × 300 window whose content view holds the views under test.
struct Screen {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 400, 300});
    View& content() { return *window->contentView(); }

    std::shared_ptr<View> add(View& parent, Rect frame = {}, bool constrained = true)
    {
        auto v = std::make_shared<View>(frame);
        v->setTranslatesAutoresizingMaskIntoConstraints(!constrained);
        parent.addSubview(v);
        return v;
    }
};

// Installs on the nearest common ancestor, as the screens' constraint code does.
std::shared_ptr<LayoutConstraint> constrain(const std::shared_ptr<View>& a, A a1, R rel, const std::shared_ptr<View>& b,
                                            A a2, double constant, double multiplier = 1)
{
    auto c = LayoutConstraint::make(a, a1, rel, b, a2, multiplier, constant);
    View* holder = a.get();
    if (b)
        while (!b->isDescendantOf(*holder))
            holder = holder->superview();
    holder->addConstraint(c);
    return c;
}

std::shared_ptr<LayoutConstraint> pinTo(const std::shared_ptr<View>& v, A attribute, double constant)
{
    return constrain(v, attribute, R::Equal, v->superview()->sharedFromThis(), attribute, constant);
}

std::shared_ptr<LayoutConstraint> fix(const std::shared_ptr<View>& v, A attribute, double constant, R rel = R::Equal)
{
    return constrain(v, attribute, rel, nullptr, A::NotAnAttribute, constant);
}

class Label : public View {
public:
    Size intrinsic{80, 20};
    Size intrinsicContentSize() const override { return intrinsic; }
};

} // namespace

TEST(LayoutConstraint, EdgesAgainstTheParentCountFromItsTopWhateverItsFlippedness)
{
    struct Case {
        bool flipped;
        A horizontal, vertical;
        double h, v;
        Rect expected;
    };
    const Case cases[] = {
        // "top 29, left 300, width 20, height 10" in an unflipped parent: 29 below the
        // top edge is y = 300 − 29 − 10 in y-up coordinates.
        {false, A::Left, A::Top, 300, 29, {300, 261, 20, 10}},
        {true, A::Left, A::Top, 300, 29, {300, 29, 20, 10}},
        // Right and bottom edges: "right 0" against the parent's right edge, "bottom -5"
        // five points above its bottom edge.
        {false, A::Right, A::Bottom, 0, -5, {380, 5, 20, 10}},
        {true, A::Trailing, A::Bottom, -10, -5, {370, 285, 20, 10}},
        {false, A::CenterX, A::CenterY, 0, 0, {190, 145, 20, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.flipped << " " << LayoutConstraint::attributeName(c.horizontal) << " "
                                          << LayoutConstraint::attributeName(c.vertical));
        Screen s;
        s.content().setFlipped(c.flipped);
        auto v = s.add(s.content(), {1, 2, 3, 4});
        pinTo(v, c.vertical, c.v);
        pinTo(v, c.horizontal, c.h);
        fix(v, A::Width, 20);
        fix(v, A::Height, 10);
        // A position and a size go on different holders.
        EXPECT_EQ(s.content().constraints().size(), 2u);
        EXPECT_EQ(v->constraints().size(), 2u);
        s.window->layoutIfNeeded();
        EXPECT_EQ(v->frame(), c.expected);
    }
}

TEST(LayoutConstraint, NestedViewsAndSiblingsSolveTogether)
{
    Screen s;
    // A panel 29 from the top of the unflipped content view, a flipped inner view, and a
    // row placed below a title inside it.
    auto panel = s.add(s.content());
    pinTo(panel, A::Top, 29);
    pinTo(panel, A::Left, 10);
    pinTo(panel, A::Right, -10);
    fix(panel, A::Height, 200);
    auto title = s.add(*panel);
    title->setFlipped(true);
    pinTo(title, A::Top, 5);
    pinTo(title, A::Left, 5);
    fix(title, A::Width, 100);
    fix(title, A::Height, 20);
    auto row = s.add(*panel);
    constrain(row, A::Top, R::Equal, title, A::Bottom, 8);
    constrain(row, A::Left, R::Equal, title, A::Left, 0);
    constrain(row, A::Width, R::Equal, panel, A::Width, -10, 0.5);
    constrain(row, A::Height, R::Equal, title, A::Height, 0);
    // Half-way along the panel, whatever the panel's own position.
    auto marker = s.add(*panel);
    constrain(marker, A::CenterX, R::Equal, panel, A::CenterX, 0, 0.5);
    pinTo(marker, A::Top, 0);
    fix(marker, A::Width, 10);
    fix(marker, A::Height, 10);

    s.window->displayIfNeeded();
    EXPECT_EQ(panel->frame(), (Rect{10, 71, 380, 200}));
    EXPECT_EQ(title->frame(), (Rect{5, 175, 100, 20}));
    EXPECT_EQ(row->frame(), (Rect{5, 147, 180, 20}));
    EXPECT_EQ(marker->frame(), (Rect{90, 190, 10, 10}));
}

TEST(LayoutConstraint, FramesChangeAtTheNextLayoutPassOrAnExplicitLayout)
{
    Screen s;
    auto v = s.add(s.content(), {0, 0, 5, 5});
    pinTo(v, A::Left, 300);
    pinTo(v, A::Top, 29);
    auto width = fix(v, A::Width, 20);
    fix(v, A::Height, 10);
    EXPECT_EQ(v->frame(), (Rect{0, 0, 5, 5}));
    v->layoutSubtreeIfNeeded();
    EXPECT_EQ(v->frame(), (Rect{300, 261, 20, 10}));

    // A live constant: the frame changes at the next pass, not before.
    width->setConstant(45);
    EXPECT_EQ(width->constant(), 45);
    EXPECT_EQ(v->frame().size.width, 20);
    s.window->displayIfNeeded();
    EXPECT_EQ(v->frame(), (Rect{300, 261, 45, 10}));

    // Resizing the window moves what hangs from its top edge.
    s.window->setFrame({0, 0, 400, 500});
    s.window->displayIfNeeded();
    EXPECT_EQ(v->frame(), (Rect{300, 461, 45, 10}));
}

TEST(LayoutConstraint, PrioritiesDecideBetweenAtLeastAtMostAndPreferredSizes)
{
    struct Case {
        const char* what;
        std::vector<std::tuple<R, double, double>> widths; // relation, constant, priority
        double expected;
    };
    const Case cases[] = {
        {"a required minimum beats a preference", {{R::GreaterThanOrEqual, 100, 1000}, {R::Equal, 50, 750}}, 100},
        {"a required maximum beats a preference", {{R::LessThanOrEqual, 200, 1000}, {R::Equal, 300, 750}}, 200},
        {"the higher preference wins", {{R::Equal, 300, 250}, {R::Equal, 150, 500}, {R::LessThanOrEqual, 400, 1000}}, 150},
        {"a weak at-most gives way to a stronger at-least", {{R::LessThanOrEqual, 60, 250}, {R::GreaterThanOrEqual, 90, 750}}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        auto v = s.add(s.content(), {0, 0, 10, 10});
        pinTo(v, A::Left, 0);
        for (auto [rel, constant, priority] : c.widths)
            fix(v, A::Width, constant, rel)->setPriority(priority);
        s.window->layoutIfNeeded();
        EXPECT_EQ(v->frame().size.width, c.expected);
    }
}

TEST(LayoutConstraint, IntrinsicSizesHoldWithHuggingAndCompressionResistance)
{
    struct Case {
        const char* what;
        R relation;
        double width, priority;
        double hugging, resistance;
        double expected;
    };
    const Case cases[] = {
        {"no other width: the intrinsic one", R::GreaterThanOrEqual, 0, 1000, 250, 750, 80},
        {"hugging beats a weaker wish to grow", R::Equal, 300, 200, 250, 750, 80},
        {"a stronger wish to grow beats hugging", R::Equal, 300, 300, 250, 750, 300},
        {"compression resistance beats a weaker limit", R::LessThanOrEqual, 50, 500, 250, 750, 80},
        {"a limit above the resistance shrinks it", R::LessThanOrEqual, 50, 800, 250, 750, 50},
        {"raised hugging beats the same wish", R::Equal, 300, 300, 400, 750, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        auto label = std::make_shared<Label>();
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        s.content().addSubview(label);
        label->setContentHuggingPriority(c.hugging, LayoutOrientation::Horizontal);
        label->setContentCompressionResistancePriority(c.resistance, LayoutOrientation::Horizontal);
        pinTo(label, A::Left, 10);
        pinTo(label, A::Top, 10);
        fix(label, A::Width, c.width, c.relation)->setPriority(c.priority);
        s.window->layoutIfNeeded();
        EXPECT_EQ(label->frame(), (Rect{10, 270, c.expected, 20}));
    }

    // A new intrinsic size takes effect once invalidated.
    Screen s;
    auto label = std::make_shared<Label>();
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    s.content().addSubview(label);
    s.window->layoutIfNeeded();
    EXPECT_EQ(label->frame().size, (Size{80, 20}));
    label->intrinsic = {120, 30};
    label->invalidateIntrinsicContentSize();
    s.window->layoutIfNeeded();
    EXPECT_EQ(label->frame().size, (Size{120, 30}));
}

TEST(LayoutConstraint, PinnedFramesAndUnconstrainedAxesKeepTheirValues)
{
    Screen s;
    // A sidebar placed by its frame, and a view constrained against its right edge only
    // horizontally: its vertical position and its height stay as they were.
    auto sidebar = s.add(s.content(), {20, 0, 50, 300}, false);
    auto v = s.add(s.content(), {0, 7, 30, 40});
    constrain(v, A::Left, R::Equal, sidebar, A::Right, 10);
    s.window->layoutIfNeeded();
    EXPECT_EQ(sidebar->frame(), (Rect{20, 0, 50, 300}));
    EXPECT_EQ(v->frame(), (Rect{80, 7, 30, 40}));

    // Moving the pinned view moves what is tied to it at the next pass.
    sidebar->setFrame({20, 0, 150, 300});
    s.window->layoutIfNeeded();
    EXPECT_EQ(v->frame(), (Rect{180, 7, 30, 40}));
}

TEST(LayoutConstraint, RemovingAViewRemovesTheConstraintsThatReferToItsSubtree)
{
    Screen s;
    auto box = s.add(s.content());
    auto inner = s.add(*box);
    auto other = s.add(s.content());
    pinTo(box, A::Left, 10);
    pinTo(box, A::Top, 10);
    auto boxWidth = fix(box, A::Width, 100);
    fix(box, A::Height, 50);
    pinTo(inner, A::Left, 5);
    auto across = constrain(other, A::Left, R::Equal, inner, A::Right, 10);
    pinTo(other, A::Top, 10);
    fix(other, A::Width, 30);
    fix(other, A::Height, 30);
    s.window->layoutIfNeeded();
    EXPECT_EQ(other->frame().origin.x, 15 + inner->frame().size.width + 10);
    ASSERT_EQ(across->holder(), &s.content());

    box->removeFromSuperview();
    // Constraints held outside that name the box or its subviews are gone; the box's own
    // stay with it.
    EXPECT_EQ(across->holder(), nullptr);
    EXPECT_EQ(boxWidth->holder(), box.get());
    EXPECT_EQ(box->constraints().size(), 3u); // width, height, inner's left
    for (const auto& c : s.content().constraints()) {
        EXPECT_NE(c->firstItem(), box);
        EXPECT_NE(c->firstItem(), inner);
        EXPECT_NE(c->secondItem(), inner);
    }
    // What is left still lays out, and the freed view keeps its place.
    Rect before = other->frame();
    s.window->layoutIfNeeded();
    EXPECT_EQ(other->frame(), before);

    // Constraints do not keep their items alive.
    inner.reset();
    box.reset();
    EXPECT_EQ(across->firstItem(), other);
    EXPECT_EQ(across->secondItem(), nullptr);
}

TEST(LayoutConstraint, RemovingAConstraintFreesTheAxis)
{
    Screen s;
    auto v = s.add(s.content(), {0, 0, 10, 10});
    pinTo(v, A::Left, 0);
    auto wide = fix(v, A::Width, 200);
    s.window->layoutIfNeeded();
    EXPECT_EQ(v->frame().size.width, 200);
    v->removeConstraint(wide.get());
    EXPECT_EQ(wide->holder(), nullptr);
    auto narrow = fix(v, A::Width, 50);
    s.window->layoutIfNeeded();
    EXPECT_EQ(v->frame().size.width, 50);
    // Changing a removed constraint changes nothing on screen.
    wide->setConstant(10);
    s.window->layoutIfNeeded();
    EXPECT_EQ(v->frame().size.width, 50);
}

TEST(LayoutConstraint, AnUnsatisfiableRequiredConstraintIsLoggedAndLeftOut)
{
    Screen s;
    auto v = s.add(s.content(), {0, 0, 10, 10});
    v->identifier = "box";
    pinTo(v, A::Left, 0);
    auto first = fix(v, A::Width, 100);
    auto second = fix(v, A::Width, 200);
    LogCapture log;
    s.window->layoutIfNeeded();
    EXPECT_EQ(v->frame().size.width, 100);
    ASSERT_EQ(log.entries().size(), 1u);
    std::string entry = log.entries().front();
    EXPECT_NE(entry.find("<NSLayoutConstraint box.width == 200>"), std::string::npos) << entry;
    EXPECT_NE(entry.find("<NSLayoutConstraint box.width == 100>"), std::string::npos) << entry;
    // Another pass does not log it again; once the conflict goes, it takes part.
    s.window->setNeedsLayout();
    s.window->layoutIfNeeded();
    EXPECT_EQ(log.entries().size(), 1u);
    v->removeConstraint(first.get());
    s.window->layoutIfNeeded();
    EXPECT_EQ(v->frame().size.width, 200);
}

TEST(LayoutConstraint, RefusesConstraintsThatCannotBeMade)
{
    auto a = std::make_shared<View>();
    auto b = std::make_shared<View>();
    struct Case {
        const char* what;
        std::shared_ptr<View> first;
        A a1;
        std::shared_ptr<View> second;
        A a2;
        double multiplier;
    };
    const Case cases[] = {
        {"a position without a second item", a, A::Top, nullptr, A::Top, 1},
        {"a position with a multiplier of 0", a, A::Left, b, A::Left, 0},
        {"no first item", nullptr, A::Width, nullptr, A::NotAnAttribute, 1},
        {"no first attribute", a, A::NotAnAttribute, nullptr, A::NotAnAttribute, 1},
        {"a position against a size", a, A::Left, b, A::Width, 1},
        {"horizontal against vertical", a, A::Left, b, A::Top, 1},
        {"leading against left", a, A::Leading, b, A::Left, 1},
        {"a second item without an attribute", a, A::Width, b, A::NotAnAttribute, 1},
        {"a multiplier that is not finite", a, A::Width, b, A::Width, INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(LayoutConstraint::make(c.first, c.a1, R::Equal, c.second, c.a2, c.multiplier, 0), qw::runtime::ArgumentError);
    }
    // A size without a second item ignores the second attribute; a size may be related to
    // another item's size of the other axis.
    auto width = LayoutConstraint::make(a, A::Width, R::Equal, nullptr, A::Width, 1, 20);
    EXPECT_EQ(width->secondAttribute(), A::NotAnAttribute);
    EXPECT_NO_THROW(LayoutConstraint::make(a, A::Width, R::Equal, b, A::Height, 2, 0));

    EXPECT_THROW(width->setPriority(0), qw::runtime::ArgumentError);
    EXPECT_THROW(width->setPriority(1001), qw::runtime::ArgumentError);
    EXPECT_THROW(width->setConstant(NAN), qw::runtime::ArgumentError);
    // Installing on a view that is not an ancestor of the items.
    EXPECT_THROW(b->addConstraint(width), qw::runtime::ArgumentError);
    EXPECT_EQ(width->holder(), nullptr);
}

TEST(LayoutConstraint, ATreeOutsideAnyWindowLaysOutOnAnExplicitCall)
{
    auto root = std::make_shared<View>(Rect{0, 0, 200, 100});
    auto child = std::make_shared<View>();
    child->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(child);
    constrain(child, A::Top, R::Equal, root, A::Top, 10);
    constrain(child, A::Left, R::Equal, root, A::Left, 20);
    constrain(child, A::Right, R::Equal, root, A::Right, -20);
    constrain(child, A::Bottom, R::Equal, root, A::Bottom, -30);
    child->layoutSubtreeIfNeeded();
    EXPECT_EQ(child->frame(), (Rect{20, 30, 160, 60}));
    EXPECT_EQ(root->frame(), (Rect{0, 0, 200, 100}));
}

TEST(LayoutConstraint, RowsPlacedByTheirFramesLayOutTheirInsidesWhateverReachesIntoThem)
{
    Screen s;
    // A list of rows placed by their frames, each with a label held 10 from its left and
    // 5 from its top; a header beside the list.
    auto list = s.add(s.content(), {0, 0, 300, 200}, false);
    auto header = s.add(s.content(), {0, 250, 120, 20}, false);
    std::vector<std::shared_ptr<View>> rows, labels;
    std::vector<std::shared_ptr<LayoutConstraint>> widths;
    for (int i = 0; i < 3; ++i) {
        auto row = s.add(*list, {0, 150.0 - 50 * i, 300, 50}, false);
        auto label = s.add(*row);
        pinTo(label, A::Left, 10);
        pinTo(label, A::Top, 5);
        widths.push_back(fix(label, A::Width, 100));
        fix(label, A::Height, 20);
        rows.push_back(row);
        labels.push_back(label);
    }
    s.window->displayIfNeeded();
    for (auto& label : labels)
        EXPECT_EQ(label->frame(), (Rect{10, 25, 100, 20}));

    // One label takes the header's width: the constraint reaches into its row.
    auto reach = constrain(labels[1], A::Width, R::Equal, header, A::Width, 0);
    labels[1]->removeConstraint(widths[1].get());
    s.window->displayIfNeeded();
    EXPECT_EQ(labels[1]->frame(), (Rect{10, 25, 120, 20}));
    header->setFrame({0, 250, 160, 20});
    s.window->displayIfNeeded();
    EXPECT_EQ(labels[1]->frame(), (Rect{10, 25, 160, 20}));

    // Without it the row keeps the label as it stands; moved rows carry theirs along.
    s.content().removeConstraint(reach.get());
    rows[0]->setFrame({0, 100, 300, 100});
    s.window->displayIfNeeded();
    EXPECT_EQ(labels[0]->frame(), (Rect{10, 75, 100, 20}));
    EXPECT_EQ(labels[1]->frame(), (Rect{10, 25, 160, 20}));
    EXPECT_EQ(labels[2]->frame(), (Rect{10, 25, 100, 20}));
}

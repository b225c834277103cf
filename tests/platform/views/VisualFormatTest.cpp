#include <gtest/gtest.h>

#include "platform/views/LayoutConstraint.h"
#include "platform/views/View.h"
#include "platform/views/VisualFormat.h"
#include "platform/views/Window.h"
#include "runtime/ArgumentError.h"

using namespace qw::platform;

namespace {

// A 400 × 300 window (unflipped content view) with the views a, b and c in it.
struct Row {
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 400, 300});
    VisualFormat::Views views;

    Row()
    {
        for (const char* name : {"a", "b", "c"}) {
            auto v = std::make_shared<View>(Rect{0, 0, 10, 10});
            v->setTranslatesAutoresizingMaskIntoConstraints(false);
            window->contentView()->addSubview(v);
            views[name] = v;
        }
        views["superview"] = window->contentView();
    }
    void install(std::string_view format, std::uint64_t options = 0, const VisualFormat::Metrics& metrics = {})
    {
        window->contentView()->addConstraints(VisualFormat::constraints(format, options, metrics, views));
    }
    Rect frame(const char* name)
    {
        window->layoutIfNeeded();
        return views.at(name)->frame();
    }
};

} // namespace

TEST(VisualFormat, PlacesViewsAsTheScreensWriteThem)
{
    struct Case {
        std::vector<std::pair<const char*, std::uint64_t>> formats;
        Rect expected; // of a
    };
    using F = VisualFormat;
    const Case cases[] = {
        // The sidebar toggle: 31 below the top, 28 inside the right edge, 22 square.
        {{{"V:|-(==31)-[a(==22)]", F::AlignAllTop}, {"H:[a(==22)]-(==28)-|", F::AlignAllRight}}, {350, 247, 22, 22}},
        // A button at least 12 from the left and exactly 18 from the right.
        {{{"V:|-(==9)-[a(==25)]", 0}, {"H:|-(>=12)-[a(==22)]-(==18)-|", 0}}, {360, 266, 22, 25}},
        // Standard spacing to the superview's edges (20), fixed leading and top.
        {{{"H:|-(==20)-[a]-|", 0}, {"V:|-(==33)-[a]-|", 0}}, {20, 20, 360, 247}},
        // Edge to edge.
        {{{"|[a]|", 0}, {"V:|[a]|", F::AlignAllTop}}, {0, 0, 400, 300}},
        // Decimal numbers, as tab strips write them.
        {{{"H:|-(==40.5)-[a(==77.25)]", 0}, {"V:|-(==3)-[a(==25)]", 0}}, {40.5, 272, 77.25, 25}},
        // The short spacing form, a metric and a priority that gives way.
        {{{"H:|-pad-[a(==100@250,<=80)]", 0}, {"V:|-5-[a(height)]", 0}}, {12, 255, 80, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formats.front().first);
        Row row;
        for (auto [format, options] : c.formats)
            row.install(format, options, {{"pad", 12}, {"height", 40}});
        EXPECT_EQ(row.frame("a"), c.expected);
    }
}

TEST(VisualFormat, ARowOfViewsWithSpacingsAndAlignment)
{
    Row row;
    row.install("H:|-[a(==50)]-[b(==60)]-(==4)-[c(==b)]", VisualFormat::AlignAllCenterY);
    row.install("V:|-(==10)-[a(==30)]");
    row.install("V:[b(==10)]");
    row.install("V:[c(==20)]");
    // 20 from the edge, 8 between views, then 4; centres in line with a's.
    EXPECT_EQ(row.frame("a"), (Rect{20, 260, 50, 30}));
    EXPECT_EQ(row.frame("b"), (Rect{78, 270, 60, 10}));
    EXPECT_EQ(row.frame("c"), (Rect{142, 265, 60, 20}));
}

TEST(VisualFormat, MakesConstraintsBetweenTheNeighbours)
{
    Row row;
    auto list = VisualFormat::constraints("H:|-(==20)-[a][b]-(>=5@750)-|", 0, {}, row.views);
    ASSERT_EQ(list.size(), 3u);
    row.views["a"]->identifier = "a";
    row.views["b"]->identifier = "b";
    row.views["superview"]->identifier = "root";
    EXPECT_EQ(list[0]->description(), "<NSLayoutConstraint a.leading == root.leading + 20>");
    EXPECT_EQ(list[1]->description(), "<NSLayoutConstraint b.leading == a.trailing>");
    EXPECT_EQ(list[2]->description(), "<NSLayoutConstraint root.trailing >= b.trailing + 5 (priority 750)>");
    // Nothing is installed by making them.
    EXPECT_EQ(list[0]->holder(), nullptr);
}

TEST(VisualFormat, RefusesWhatItCannotRead)
{
    Row row;
    auto detached = std::make_shared<View>();
    row.views["detached"] = detached;
    struct Case {
        const char* format;
        std::uint64_t options;
        const char* message;
    };
    const Case cases[] = {
        {"H:|-[a", 0, "expected ']' at position 6"},
        {"H:[nobody]", 0, "\"nobody\" is not one"},
        {"H:[a]-(==gap)-[b]", 0, "\"gap\" is not one"},
        {"H:[a]-|-", 0, "the end of the format"},
        {"H:[a]-(==)-[b]", 0, "a number, a metric or a view"},
        {"", 0, "a view in brackets"},
        {"|[detached]", 0, "has none"},
        {"V:[a]-[b]", VisualFormat::AlignAllTop, "align its views by top"},
        {"H:[a(<=x)]", 0, "neither"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        try {
            VisualFormat::constraints(c.format, c.options, {}, row.views);
            ADD_FAILURE() << "no error";
        } catch (const qw::runtime::ArgumentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

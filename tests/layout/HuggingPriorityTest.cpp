/*
 * Checks the priority setters. Four names, each keyed by for_orientation or for_axis, set either
 * the content hugging or the compression resistance priority of the context's view for one
 * orientation. The other orientation and the other kind keep the values 250 and 750 read back in
 * each case. builtLayout makes a layout from a class shared by both tests and builds its view
 * first.
 */
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "platform/views/LayoutConstraint.h"
#include "platform/views/View.h"
#include "runtime/Exception.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::LayoutOrientation;

namespace {

std::shared_ptr<Layout> builtLayout()
{
    // Static, so the class is made once and shared by both tests.
    static TestLayoutClass cls("HuggingLayout");
    auto layout = cls.make();
    // Called so the layout has a built root before any context opens; its value is not used.
    layout->view();
    return layout;
}

TEST(HuggingPriority, EightNamesSetTheTargetsPrioritiesByOrientationOrAxis)
{
    struct Case {
        const char* name;
        const char* key;
        Value orientation;
        bool hugging;
        LayoutOrientation set;
    };
    // An orientation may be a symbol or an integer: 0 reads as horizontal and 1 as vertical.
    const Case cases[] = {
        {"content_hugging_priority", "for_orientation", sym("horizontal"), true, LayoutOrientation::Horizontal},
        {"hugging_priority", "for_orientation", sym("vertical"), true, LayoutOrientation::Vertical},
        {"content_hugging_priority", "for_axis", sym("vertical"), true, LayoutOrientation::Vertical},
        {"hugging_priority", "for_axis", Value(std::int64_t(0)), true, LayoutOrientation::Horizontal},
        {"content_compression_resistance_priority", "for_orientation", sym("horizontal"), false,
         LayoutOrientation::Horizontal},
        {"compression_priority", "for_orientation", Value(std::int64_t(1)), false, LayoutOrientation::Vertical},
        {"content_compression_resistance_priority", "for_axis", sym("vertical"), false, LayoutOrientation::Vertical},
        {"compression_priority", "for_axis", sym("horizontal"), false, LayoutOrientation::Horizontal},
    };
    auto layout = builtLayout();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.key);
        // A fresh view for each case keeps earlier cases' priorities out of the checks.
        auto view = std::make_shared<platform::View>();
        layout->context(Value(view), block([&] {
            layout->s(c.name, 321, Value::dictionary({{sym(c.key), c.orientation}}));
        }));
        // The orientation not set, which must keep its starting value.
        auto other = c.set == LayoutOrientation::Horizontal ? LayoutOrientation::Vertical : LayoutOrientation::Horizontal;
        if (c.hugging) {
            EXPECT_EQ(view->contentHuggingPriority(c.set), 321);
            EXPECT_EQ(view->contentHuggingPriority(other), 250);
            EXPECT_EQ(view->contentCompressionResistancePriority(c.set), 750);
        } else {
            EXPECT_EQ(view->contentCompressionResistancePriority(c.set), 321);
            EXPECT_EQ(view->contentCompressionResistancePriority(other), 750);
            EXPECT_EQ(view->contentHuggingPriority(c.set), 250);
        }
    }
}

// A symbol priority raises a runtime Exception even though the orientation dictionary is valid.
TEST(HuggingPriority, APriorityThatIsNotANumberFailsWithTheTypeError)
{
    auto layout = builtLayout();
    auto view = std::make_shared<platform::View>();
    EXPECT_THROW(layout->context(Value(view), block([&] {
                     layout->s("hugging_priority", sym("high"), Value::dictionary({{sym("for_orientation"), sym("vertical")}}));
                 })),
                 runtime::Exception);
}

} // namespace

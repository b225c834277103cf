/*
 * Checks the debug texts that qw::conveniences gives platform objects, both through the C++
 * formatters such as view_text and constraint_text and through to_s, inspect and garnish_to_s sent
 * by name. The texts carry object addresses, so expected strings are compared after masked swaps
 * those for fixed markers. The fixture registers the library before every test so that messages
 * sent by name resolve.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <regex>
#include <string>

#include "lib/conveniences/DebugTexts.h"
#include "lib/conveniences/Registration.h"
#include "platform/foundation/NotificationObject.h"
#include "runtime/Runtime.h"

using namespace qw::conveniences;
using qw::platform::LayoutAttribute;
using qw::platform::LayoutConstraint;
using qw::platform::LayoutRelation;
using qw::platform::Rect;
using qw::platform::View;
using qw::runtime::Symbol;
using qw::runtime::Value;

namespace {

// Identities differ from run to run: "#55d1…" and "0x55d1…" become "#ID" and "0xID".
std::string masked(const std::string& text)
{
    // Only lowercase hex is matched; the # pattern needs a hex digit after the #, so the "#<"
    // openings of inspect texts are left intact.
    return std::regex_replace(std::regex_replace(text, std::regex("0x[0-9a-f]+"), "0xID"), std::regex("#[0-9a-f]+"),
                              "#ID");
}

class DebugTexts : public ::testing::Test {
protected:
    void SetUp() override { registerLibrary(); }
};

} // namespace

TEST_F(DebugTexts, Views)
{
    auto parent = std::make_shared<View>(Rect {0, 0, 300, 200});
    auto child = std::make_shared<View>(Rect {0, 0, 100, 20});
    parent->addSubview(child);
    // A view with a superview appends only that superview's class and identity, never its frame.
    EXPECT_EQ(masked(view_text(*child)), "NSView(#ID, [[0.0, 0.0], [100.0, 20.0]]), child of NSView(#ID)");
    // A view without a superview has no suffix; a view's identity is the lowercase hex of its
    // address with no 0x prefix.
    EXPECT_EQ(masked(view_text(*parent)), "NSView(#ID, [[0.0, 0.0], [300.0, 200.0]])");
    // Options replace the defaults: a nil inner and superview false leave the frame alone.
    EXPECT_EQ(masked(view_text(*child, {.inner = Value(), .superview = false})), "NSView(#ID, [[0.0, 0.0], [100.0, 20.0]])");
    // Each dictionary entry is appended as key: value, string and symbol keys alike, with values
    // in inspect form.
    EXPECT_EQ(masked(view_text(*child, {.inner = Value::dictionary({{"text", "Hi"}, {Value::symbol("n"), 2}}), .superview = false})),
              "NSView(#ID, [[0.0, 0.0], [100.0, 20.0]], text: \"Hi\", n: 2)");
    // An empty dictionary still appends the separator, leaving a trailing ", ".
    EXPECT_EQ(masked(view_text(*child, {.inner = Value::dictionary(), .superview = false})),
              "NSView(#ID, [[0.0, 0.0], [100.0, 20.0]], )");
    // The identity is the view's address.
    EXPECT_NE(view_text(*parent).find(fmt::format("#{:x}", reinterpret_cast<std::uintptr_t>(parent.get()))),
              std::string::npos);

    // Sent by name, to_s gives the same text as view_text with its default options.
    Value v(child);
    EXPECT_EQ(masked(v.send(Symbol("to_s")).asText()), "NSView(#ID, [[0.0, 0.0], [100.0, 20.0]]), child of NSView(#ID)");
    // The runtime form takes its options as a dictionary with symbol keys; a string inner is
    // appended as it is, without quotes.
    EXPECT_EQ(masked(v.send(Symbol("garnish_to_s:"), {Value::dictionary({{Value::symbol("superview"), false},
                                                                         {Value::symbol("inner"), "x"}})})
                         .asText()),
              "NSView(#ID, [[0.0, 0.0], [100.0, 20.0]], x)");
}

TEST_F(DebugTexts, NotificationsIndexPathsAndSets)
{
    qw::platform::Notification n {"tick", Value(), Value()};
    Value object = qw::platform::notificationValue(n);
    // A notification's to_s is just its name; inspect lists name, object and userInfo in inspect
    // form, nil when absent.
    EXPECT_EQ(object.send(Symbol("to_s")), Value("tick"));
    EXPECT_EQ(masked(object.inspect()), "#<NSNotification:0xID, name=\"tick\", object=nil, userInfo=nil>");
    Value full = qw::platform::notificationValue({"tock", Value(5), Value::dictionary({{"a", Value::symbol("b")}})});
    EXPECT_EQ(masked(full.inspect()), "#<NSNotification:0xID, name=\"tock\", object=5, userInfo={\"a\" => :b}>");

    EXPECT_EQ(index_path_text(*qw::platform::IndexPath::make({2, 5})), "<NSIndexPath [2, 5]>");
    EXPECT_EQ(Value(qw::platform::IndexPath::make({})).send(Symbol("to_s")), Value("<NSIndexPath []>"));
    EXPECT_EQ(set_text(*qw::platform::ValueSet::make({})), "NSSet(0){}");
    // Equal elements count once, so {1, "a", 1} gives NSSet(2), listed in first-seen order.
    EXPECT_EQ(Value(qw::platform::ValueSet::make({1, "a", 1})).send(Symbol("to_s")), Value("NSSet(2){1, \"a\"}"));
}

TEST_F(DebugTexts, LayoutConstraints)
{
    auto parent = std::make_shared<View>(Rect {0, 0, 300, 200});
    auto a = std::make_shared<View>(Rect {10, 10, 50, 20});
    auto b = std::make_shared<View>(Rect {0, 0, 10, 10});
    parent->addSubview(a);
    parent->addSubview(b);
    using A = LayoutAttribute;
    using R = LayoutRelation;
    struct Case {
        std::shared_ptr<LayoutConstraint> constraint;
        const char* formula;
    };
    // Formulas leave out a multiplier of 1 and a constant of 0, show any other multiplier with ×,
    // write a negative constant as + -8.0, and name the first item again when both sides are the
    // same view; with no second item the constant stands alone.
    const Case cases[] = {
        {LayoutConstraint::make(a, A::Width, R::Equal, nullptr, A::NotAnAttribute, 1, 100), "first.width == 100.0"},
        {LayoutConstraint::make(a, A::Left, R::Equal, parent, A::Left, 1, 20), "first.left == second.left + 20.0"},
        {LayoutConstraint::make(a, A::Height, R::Equal, b, A::Height, 0.5, 0), "first.height == 0.5 \u00d7 second.height"},
        {LayoutConstraint::make(a, A::Width, R::Equal, a, A::Height, 1, 0), "first.width == first.height"},
        {LayoutConstraint::make(a, A::Top, R::GreaterThanOrEqual, b, A::Bottom, 1, -8), "first.top >= second.bottom + -8.0"},
        {LayoutConstraint::make(a, A::Width, R::LessThanOrEqual, b, A::Width, 1, 0), "first.width <= second.width"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(constraint_formula(*c.constraint), c.formula);

    // Constraint texts embed the full view text of their items, so expected strings are built from
    // the masked view texts.
    std::string av = masked(view_text(*a)), bv = masked(view_text(*b));
    EXPECT_EQ(masked(constraint_text(*cases[0].constraint)),
              "#<NSLayoutConstraint:#ID firstItem=" + av + " secondItem=nil priority=1000.0 formula=\"first.width == 100.0\">");
    // A second item that is the first item's superview is shown as :superview, one equal to the
    // first as :self, and a missing one as nil.
    EXPECT_EQ(masked(constraint_text(*cases[1].constraint)),
              "#<NSLayoutConstraint:#ID firstItem=" + av +
                  " secondItem=:superview priority=1000.0 formula=\"first.left == second.left + 20.0\">");
    EXPECT_EQ(masked(constraint_text(*cases[3].constraint)),
              "#<NSLayoutConstraint:#ID firstItem=" + av + " secondItem=:self priority=1000.0 formula=\"first.width == first.height\">");
    // The superview rule applies to the first item too: parent, which holds a, is written
    // firstItem=:superview.
    auto reversed = LayoutConstraint::make(parent, A::Right, R::Equal, a, A::Right, 1, 0);
    EXPECT_EQ(masked(Value(reversed).send(Symbol("to_s")).asText()),
              "#<NSLayoutConstraint:#ID firstItem=:superview secondItem=" + av +
                  " priority=1000.0 formula=\"first.right == second.right\">");
    // Priority defaults to 1000.0, and a later change shows in the text.
    reversed->setPriority(750);
    // b is a sibling of a, so it is printed as its full view text rather than as a symbol.
    EXPECT_NE(constraint_text(*cases[2].constraint).find("secondItem=" + std::string("NSView(")), std::string::npos);
    EXPECT_NE(masked(constraint_text(*cases[2].constraint)).find(bv), std::string::npos);
    EXPECT_NE(constraint_text(*reversed).find(" priority=750.0 "), std::string::npos);

    Value constraint(cases[0].constraint);
    // The reverse helpers map a raw number back to a symbol; a number matching no attribute gives
    // :none.
    EXPECT_EQ(constraint.send(Symbol("_to_s_attribute_reverse:"), {99}), Value::symbol("none"));
    EXPECT_EQ(constraint.send(Symbol("_to_s_attribute_reverse:"), {9}), Value::symbol("center_x"));
    EXPECT_EQ(constraint.send(Symbol("_to_s_relationship_reverse:"), {1}), Value::symbol("gte"));
}

TEST_F(DebugTexts, UrlsRequestsAndErrors)
{
    auto url = qw::platform::Url::parse("http://example.com/a?b=1");
    ASSERT_TRUE(url);
    EXPECT_EQ(Value(url).send(Symbol("to_s")), Value("http://example.com/a?b=1"));
    EXPECT_EQ(masked(Value(url).inspect()), "#<NSURL:0xID, URL=\"http://example.com/a?b=1\">");

    auto request = qw::platform::UrlRequest::make(url, 0, 60);
    std::string text = Value(request).send(Symbol("to_s")).asText();
    // The request's identity follows a colon in decimal, unlike the hex elsewhere, so it gets its
    // own masking pattern; with no headers set, the headers line reads nil.
    EXPECT_EQ(std::regex_replace(text, std::regex(":[0-9]+ - url"), ":ID - url"),
              "#<NSMutableURLRequest:ID - url: http://example.com/a?b=1, \n"
              "    headers: nil, \n"
              "    cache policy: 0, Pipelining: false, main doc url: ,    timeout: 60.0, network service type: 0 >");
    // The decimal identity is the request's address.
    EXPECT_NE(text.find(":" + std::to_string(reinterpret_cast<std::uintptr_t>(request.get())) + " - url"),
              std::string::npos);
    // The value comes first and the header name second; afterwards the headers line shows a
    // dictionary.
    request->setValueForHTTPHeaderField("text/html", "Accept");
    EXPECT_NE(request_text(*request).find("    headers: {\"Accept\" => \"text/html\"}, \n"), std::string::npos)
        << request_text(*request);

    auto error = qw::platform::Error::make("NSURLErrorDomain", -1001);
    // The description is the error's localizedDescription in inspect form; an error made without
    // userInfo shows an empty dictionary.
    EXPECT_EQ(masked(Value(error).send(Symbol("to_s")).asText()),
              "#<NSError:0xID, description=" + Value(error->localizedDescription()).inspect() +
                  ", code=-1001, domain=\"NSURLErrorDomain\", userInfo={}>");
}

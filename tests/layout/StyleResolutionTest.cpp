/*
 * Tests how a style call on a layout finds the method that answers it on the current target.
 * Ladder defines a recording target class, a subclass whose layout delegate records foo:bar: and
 * width, and a shared object returned by fill. Each answering method logs its selector with its
 * inspected arguments and returns that same entry, so a test can compare both the log and the
 * result. The tests cover the name forms that get tried, the delegate that answers first, block
 * calls, platform controls, error texts, and the helpers that turn names into selectors and
 * setters.
 */
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "lib/layout/StyleNames.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Exception.h"
#include "runtime/NoMethodError.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using runtime::Call;

namespace {

// Elements whose operations write down which of them answered a style call, and with
// which arguments. LadderDelegated elements have a layout delegate that answers
// foo:bar: and width first.
struct Ladder {
    // A function-local static, so the log exists before any test and lives across all of them.
    // Ladder's constructor clears it.
    static std::vector<std::string>& log()
    {
        static std::vector<std::string> entries;
        return entries;
    }

    static void record(runtime::Class& cls, const char* name)
    {
        // The entry is the selector followed by each argument's inspect text, for example
        // "setTitle: \"Done\"". It is both logged and returned.
        cls.define(name, [name](const Call& call) {
            std::string entry = name;
            for (const Value& arg : call.args)
                entry += " " + arg.inspect();
            log().push_back(entry);
            return Value(entry);
        });
    }

    static Value fillObject()
    {
        // One object made on first use, so every call to fill returns the identical value.
        static Value fill = runtime::Runtime::instance().objectClass().newInstance();
        return fill;
    }

    static runtime::Class& targetClass()
    {
        // The classes are defined only on the first call, and later calls return the same target
        // class.
        static runtime::Class& cls = [] () -> runtime::Class& {
            registerLibrary();
            auto& rt = runtime::Runtime::instance();
            runtime::Class& c = rt.defineClass("LadderTarget");
            for (const char* name : {"foo:bar:", "stringValue", "setShape:kind:", "setTitle:", "name=", "insertText:",
                                     "setString:", "setBackgroundColor:"})
                record(c, name);
            c.define("fill", [](const Call&) { return fillObject(); });
            // LadderDelegated inherits every recording method. registerTargets ties it to
            // LadderHelpers, whose foo:bar: and width answer in place of the target's own.
            runtime::Class& delegated = rt.defineClass("LadderDelegated", &c);
            runtime::Class& helpers = rt.defineClass("LadderHelpers", &BaseLayout::classObject());
            record(helpers, "foo:bar:");
            record(helpers, "width");
            BaseLayout::registerTargets(helpers, delegated);
            return c;
        }();
        return cls;
    }

    Ladder()
    {
        targetClass();
        log().clear();
    }
};

// One style call: the name and arguments passed to s, and the log entry of the method expected to
// answer.
struct Resolved {
    const char* name;
    Arguments args;
    std::string answered;
};

std::shared_ptr<Layout> builtStyledLayout()
{
    // Named so that the class name appears in error messages. The class is made once and shared by
    // the tests.
    static TestLayoutClass cls("StyleLayout");
    auto layout = cls.make();
    // view() builds the layout before any style call is made.
    layout->view();
    return layout;
}

TEST(StyleResolution, EachStepOfTheLadderOnTheTarget)
{
    Ladder ladder;
    Value keywords = Value::dictionary({{sym("bar"), 2}});
    // Exactly one method answers each case. setString shows that the plain name is used when there
    // is no setSetString:. background_color shows that a snake_case name is retried as the
    // camel-case setter setBackgroundColor:.
    const Resolved cases[] = {
        {"foo", {1, keywords}, "foo:bar: 1 2"},                                   // selector form
        {"stringValue", {}, "stringValue"},                                        // a reader without arguments
        {"shape", {1, Value::dictionary({{sym("kind"), 2}})}, "setShape:kind: 1 2"}, // setter of the selector form
        {"title", {"Done"}, "setTitle: \"Done\""},                                 // plain setter
        {"name", {"x"}, "name= \"x\""},                                            // assignment form
        {"insertText", {"abc"}, "insertText: \"abc\""},                            // plain name with its arguments
        {"setString", {"abc"}, "setString: \"abc\""},                              // plain name again (no setSetString:)
        {"background_color", {7}, "setBackgroundColor: 7"},                        // the snake-case retry
    };
    auto layout = builtStyledLayout();
    Value target = Ladder::targetClass().newInstance();
    for (const Resolved& c : cases) {
        Ladder::log().clear();
        Value result;
        // context makes target the receiver of style calls inside the block. The log is cleared
        // for each case, so it must hold only the one answering entry.
        layout->context(target, block([&] { result = layout->s.call(c.name, c.args); }));
        EXPECT_EQ(Ladder::log(), (std::vector<std::string> {c.answered})) << c.name;
        EXPECT_EQ(result, Value(c.answered)) << c.name;
    }
}

TEST(StyleResolution, TheDelegateAnswersFirst)
{
    Ladder ladder;
    auto layout = builtStyledLayout();
    Value target = runtime::Runtime::instance().classNamed("LadderDelegated").newInstance();
    // foo and width are answered by the delegate even though the target also has foo:bar:. title,
    // which the delegate lacks, falls through to the target's setTitle:.
    layout->context(target, block([&] {
        layout->s("foo", 1, Value::dictionary({{sym("bar"), 2}}));
        layout->s("width", 300);
        layout->s("title", "Done");
    }));
    EXPECT_EQ(Ladder::log(), (std::vector<std::string> {"foo:bar: 1 2", "width 300", "setTitle: \"Done\""}));
}

TEST(StyleResolution, ACallNamedLikeTheDelegatesOwnOperationIsAnsweredByTheDelegate)
{
    TestLayoutClass cls;
    cls.layout([](Layout& l) {
        l.root(sym("root"), sym("root"), block([&l] { l.add(platform::platformClass("NSView").self(), sym("label")); }));
    });
    auto layout = cls.make();
    layout->view();
    Value found;
    // The context is given by id. get is answered by the layout's own get, which returns the
    // element rather than sending get to the target.
    layout->context(sym("root"), block([&] { found = layout->apply("get", {sym("label")}); }));
    EXPECT_TRUE(found.identical(layout->get(sym("label"))));
}

TEST(StyleResolution, ABlockCallMakesTheGettersResultTheTargetOfTheBlock)
{
    Ladder ladder;
    auto layout = builtStyledLayout();
    Value target = Ladder::targetClass().newInstance();
    Value inner, answered;
    layout->context(target, block([&] {
        // with calls the reader fill on the target and runs the block with its result as the
        // target. It then returns that result.
        answered = layout->s.with("fill", {}, [&] { inner = layout->target(); });
    }));
    EXPECT_TRUE(inner.identical(Ladder::fillObject()));
    EXPECT_TRUE(answered.identical(Ladder::fillObject()));
}

TEST(StyleResolution, PlatformControlsAnswerThroughTheirSetters)
{
    registerLibrary();
    TestLayoutClass cls;
    cls.layout([](Layout& l) {
        l.root(sym("root"), sym("root"), block([&l] {
            l.add(platform::platformClass("NSTextField").self(), sym("field"), block([&l] {
                l.s("editable", false);
                l.s("stringValue", "Save Task");
                // With no arguments the call reads the value back, here through stringValue.
                EXPECT_EQ(l.s("stringValue"), Value("Save Task"));
            }));
        }));
    });
    auto layout = cls.make();
    layout->view();
    EXPECT_EQ(layout->get(sym("field")).send(runtime::Symbol("isEditable")), Value(false));
}


TEST(StyleResolution, ErrorTexts)
{
    Ladder ladder;
    auto layout = builtStyledLayout();
    Value target = Ladder::targetClass().newInstance();
    // The layout's text form, which appears in the NoMethodError message together with the class
    // name StyleLayout.
    std::string address = Value(layout).toText();
    // With no context the call goes to the layout itself, which has no foo.
    EXPECT_EQ(messageOf([&] { layout->s("foo", 1); }, "NoMethodError"),
              "undefined method `foo' for " + address + ":StyleLayout");
    layout->context(target, block([&] {
        // An empty name cannot be applied at all, so it raises the library's ApplyError naming the
        // target's class.
        EXPECT_EQ(messageOf([&] { layout->apply("", {}); }, "Trellis::ApplyError"),
                  "Cannot apply \"\" to instance of LadderTarget");
        // with needs a method it can call on the target, and when none is found it also raises
        // ApplyError.
        EXPECT_EQ(messageOf([&] { layout->s.with("nothing", {}, [] {}); }, "Trellis::ApplyError"),
                  "Cannot apply \"nothing\" to instance of LadderTarget");
        // When nothing answers, the error names the last form tried, the setter setColour:.
        EXPECT_EQ(messageOf([&] { layout->s("colour", 1); }, "NoMethodError"),
                  "undefined method `setColour:' for " + target.toText() + ":LadderTarget");
        // A snake-case name that nothing answers ends in the camel-case setter.
        EXPECT_EQ(messageOf([&] { layout->s("text_colour", 1); }, "NoMethodError"),
                  "undefined method `setTextColour:' for " + target.toText() + ":LadderTarget");
    }));
}

// The expected results of selector_version and plain_version for one name and argument list. A
// pair of nils means the selector form does not apply.
struct Version {
    const char* name;
    Arguments args;
    Value selector;
    Value plain;
};

TEST(StyleResolution, SelectorAndPlainForms)
{
    registerLibrary();
    Value rect = Value::list({Value::list({0, 0}), Value::list({10, 10})});
    // A trailing dictionary's keywords extend the selector, as in foo:bar:baz: with [1, 2, 3]. A
    // selector already in the name keeps its positional arguments, and in plain form its later
    // parts become keywords. A one-part selector or an empty dictionary gives no selector form.
    // Missing keyword values become nil, as in a:b:c: with one argument.
    const Version cases[] = {
        {"foo", {1, Value::dictionary({{sym("bar"), 2}, {sym("baz"), 3}})},
         Value::list({"foo:bar:baz:", Value::list({1, 2, 3})}),
         Value::list({"foo", Value::list({1, Value::dictionary({{sym("bar"), 2}, {sym("baz"), 3}})})})},
        {"setFrame:display:", {rect, true}, Value::list({"setFrame:display:", Value::list({rect, true})}),
         Value::list({"setFrame", Value::list({rect, Value::dictionary({{sym("display"), true}})})})},
        {"setTitle:", {"x"}, Value::list({Value(), Value()}), Value::list({"setTitle", Value::list({"x"})})},
        {"title", {"x"}, Value::list({Value(), Value()}), Value::list({"title", Value::list({"x"})})},
        {"a:b:c:", {1}, Value::list({"a:b:c:", Value::list({1})}),
         Value::list({"a", Value::list({1, Value::dictionary({{sym("b"), Value()}, {sym("c"), Value()}})})})},
        {"foo", {1, Value::dictionary()}, Value::list({Value(), Value()}),
         Value::list({"foo", Value::list({1, Value::dictionary()})})},
    };
    // Both forms are sent to a BaseLayout instance.
    Value layoutClass = BaseLayout::classObject().newInstance();
    for (const Version& c : cases) {
        Value args = Value::list();
        for (const Value& a : c.args)
            args.asList().push(a);
        EXPECT_EQ(layoutClass.send(runtime::Symbol("selector_version"), {c.name, args}), c.selector) << c.name;
        EXPECT_EQ(layoutClass.send(runtime::Symbol("plain_version"), {c.name, args}), c.plain) << c.name;
    }
}

TEST(StyleResolution, NameForms)
{
    const std::pair<const char*, const char*> setters[] = {
        {"title", "setTitle:"}, {"alphaValue", "setAlphaValue:"}, {"title:", "setTitle:"}};
    // A trailing colon in the name is dropped before the setter is built, so "title:" also gives
    // setTitle:.
    for (auto [name, expected] : setters)
        EXPECT_EQ(setterName(name), expected);
    const std::pair<const char*, const char*> camel[] = {
        {"background_color", "backgroundColor"}, {"text_color", "textColor"}, {"line_HEIGHT", "lineHeight"}};
    // Every part after the first is capitalised and the rest of that part lowercased, so
    // line_HEIGHT gives lineHeight.
    for (auto [name, expected] : camel)
        EXPECT_EQ(platformMethodName(name), expected);
    // camelCase capitalises the first part as well.
    EXPECT_EQ(camelCase("background_color"), "BackgroundColor");
    registerLibrary();
    // The same conversions can be reached from the runtime through the library's constant, as
    // setter and platform_method_name.
    Value trellis = runtime::Runtime::instance().resolveConstant("Trellis");
    EXPECT_EQ(trellis.send(runtime::Symbol("setter"), {"title"}), Value("setTitle:"));
    EXPECT_EQ(trellis.send(runtime::Symbol("platform_method_name"), {"text_color"}), Value("textColor"));
}

} // namespace

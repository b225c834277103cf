/*
 * Turns a list of dictionary descriptions into a bar of equal-width footer buttons. addButton:
 * stores an id derived from each description's text and appends the description to m_buttons.
 * drawButtons then reads that list and the bar's current frame, and adds one QWFooterButton per
 * entry, one-point separators and a line along the bar's width. Call it after all addButton: calls
 * and after the frame is final. Each call adds new subviews and never removes those from an
 * earlier call. The script runtime reaches all of this through the selectors that defineClass
 * registers.
 */
#include "app/controls/QWButtonFooter.h"

#include <cctype>

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "app/controls/QWFooterButton.h"
#include "platform/classes/PlatformValues.h"
#include "platform/graphics/Font.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"

namespace qw::app {

using runtime::Value;

namespace {

// A description's value under a symbol key (or, from hand-written callers, a text key).
Value entry(const Value& description, const char* key)
{
    // Anything that is not a dictionary has no entries and answers nil. The symbol key is looked
    // up first, so it wins when both spellings are present.
    if (!description.isDictionary())
        return Value();
    auto& dict = description.asDictionary();
    if (const Value* v = dict.find(Value::symbol(key)))
        return *v;
    if (const Value* v = dict.find(Value(key)))
        return *v;
    return Value();
}

} // namespace

QWButtonFooter::QWButtonFooter(runtime::Class& cls, platform::Rect frame) : QWBox(cls, frame) {}

std::shared_ptr<QWButtonFooter> QWButtonFooter::make(platform::Rect frame)
{
    return makeControl<QWButtonFooter>("QWButtonFooter", frame);
}

// Worked example: "Task Complete!" keeps "Task Complete", which becomes "task_complete". For "a
// b" the space run becomes one "_", giving "a_b".
std::optional<std::string> QWButtonFooter::idFor(const std::string& title)
{
    if (title.empty())
        return std::nullopt;
    std::string kept;
    // Bytes at or above 0x80 (UTF-8 sequences) and every other character, tabs included, are
    // dropped. Only a plain space survives as a separator.
    for (unsigned char c : title)
        if (c < 0x80 && (std::isalnum(c) || c == ' '))
            kept += static_cast<char>(c);
    size_t from = kept.find_first_not_of(' ');
    // A non-empty title that keeps only spaces, or nothing at all (such as "!!"), answers an empty
    // id rather than no id.
    if (from == std::string::npos)
        return std::string();
    size_t to = kept.find_last_not_of(' ');
    std::string id;
    bool inRun = false;
    // The slice runs from the first to the last kept non-space character. Leading and trailing
    // spaces therefore never produce "_".
    for (char c : kept.substr(from, to - from + 1)) {
        if (c == ' ') {
            if (!inRun)
                id += '_';
            inRun = true;
            continue;
        }
        inRun = false;
        id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return id;
}

Value QWButtonFooter::addButton(const Value& description)
{
    // Descriptions that are not dictionaries are appended unchanged. A non-text or missing text
    // gives idFor an empty title, so no id is stored.
    if (description.isDictionary()) {
        Value text = entry(description, "text");
        if (auto id = idFor(text.isText() ? text.asText() : std::string()))
            description.asDictionary().set(Value::symbol("id"), Value::symbol(*id));
    }
    m_buttons.asList().push(description);
    return m_buttons;
}

void QWButtonFooter::drawButtons()
{
    setContentViewMargins({0, 0});
    const auto& list = m_buttons.asList();
    const size_t count = list.size();
    const double h = frame().height();
    // For example, a bar 300 wide with 3 descriptions gives w = 100 and buttons at x = 0, 100 and
    // 200. With no descriptions only the footer line is drawn.
    const double w = count ? frame().width() / double(count) : 0;
    for (size_t i = 0; i < count; ++i) {
        const Value& d = list.at(i);
        const double x = double(i) * w;
        auto button = QWFooterButton::make({x, 0, w, h});
        button->setBordered(false);
        Value id = entry(d, "id");
        // Only a description that has an id gets a target and the derived "<id>_action". One
        // without an id has no target, even if it names an action.
        if (id.isSymbol()) {
            button->setTarget(platform::objectFrom(entry(d, "target")));
            button->setAction(id.asSymbol().name() + "_action");
        }
        Value action = entry(d, "action");
        // An explicit action is set after the derived one, so it replaces it. Nil or false leaves
        // the derived name.
        if (!action.isNil() && !action.isFalse())
            button->setAction(platform::textFrom(action));
        button->setBackgroundColor(Palette::FooterBackground);
        Value text = entry(d, "text");
        Value size = entry(d, "fontSize");
        // Missing text draws an empty title, and a missing or non-numeric fontSize falls back to
        // 13 points.
        platform::AttributedString title(text.isText() ? text.asText() : std::string(),
                                         {platform::Font::system(size.isNumber() ? size.asFloat() : 13.0),
                                          Palette::FooterTitle, platform::TextAlignment::Center});
        button->setAttributedTitle(std::move(title));
        addSubview(button);
    }
    // Each separator stands on the next button's first column, so the separators go in
    // above the buttons: added between them, a button's fill would hide the one before.
    for (size_t i = 0; i + 1 < count; ++i)
        drawButtonBorder(double(i) * w, w, h);
    drawFooterBorder();
}

void QWButtonFooter::drawButtonBorder(double x, double w, double h)
{
    // The line sits at x + w, the first column of the button to its right. In the 300-wide
    // example, i = 0 gives a line at x = 100.
    auto line = QWBox::make({x + w, 0, 1, h});
    line->setFillColor(Palette::FooterLine);
    addSubview(line);
}

void QWButtonFooter::drawFooterBorder()
{
    // The line spans the full frame width and sits at height minus one, so it is one point inside
    // the frame.
    auto line = QWBox::make({0, frame().height() - 1, frame().width(), 1});
    line->setFillColor(Palette::FooterLine);
    addSubview(line);
}

void QWButtonFooter::defineClass()
{
    runtime::Class& cls = defineControlClass<QWButtonFooter>("QWButtonFooter", "QWBox");
    cls.define("addButton:", [](const runtime::Call& c) {
        c.expectArguments(1);
        return c.selfAs<QWButtonFooter>().addButton(c.arg(0));
    });
    cls.define("buttons", [](const runtime::Call& c) { return c.selfAs<QWButtonFooter>().buttons(); });
    cls.define("drawButtons", [](const runtime::Call& c) {
        c.selfAs<QWButtonFooter>().drawButtons();
        return Value();
    });
    cls.define("drawFooterBorder", [](const runtime::Call& c) {
        c.selfAs<QWButtonFooter>().drawFooterBorder();
        return Value();
    });
    // The selector has one colon but takes three numbers: x, w and h.
    cls.define("drawButtonBorder:", [](const runtime::Call& c) {
        c.expectArguments(3);
        c.selfAs<QWButtonFooter>().drawButtonBorder(c.arg(0).asFloat(), c.arg(1).asFloat(), c.arg(2).asFloat());
        return Value();
    });
}

} // namespace qw::app

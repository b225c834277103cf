/*
 * Registers the standard controls and their constants on the runtime: NSControl, NSTextField,
 * NSText and NSTextView, NSButton, NSCell and NSButtonCell, NSBox, NSPopUpButton and NSDatePicker.
 * Each register function wraps its Class in a ClassRegistrar for the matching C++ type, installs
 * an allocator, and declares properties with a sample value, actions that answer a value, and
 * commands that answer nil. Every lambda receives the receiver as that type. Script values cross
 * through the PlatformValues converters such as textFrom, colourFrom and fontValue.
 * registerControlClasses needs NSObject and NSView already defined, and it builds the whole class
 * tree before filling any class.
 */
#include "platform/classes/ClassRegistrar.h"
#include "platform/classes/ClassRegistrations.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/Box.h"
#include "platform/controls/Button.h"
#include "platform/controls/ButtonCell.h"
#include "platform/controls/Control.h"
#include "platform/controls/DatePicker.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/TextField.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

// The editing actions of a text responder; each takes the sender and ignores it.
template<typename T>
void textResponder(Class& cls)
{
    // Pairs a selector with a member pointer into TextResponding, so one loop defines all seven
    // editing actions.
    struct Entry {
        const char* name;
        bool (TextResponding::*fn)();
    };
    for (Entry e : {Entry{"cut:", &TextResponding::cut}, Entry{"copy:", &TextResponding::copy},
                    Entry{"paste:", &TextResponding::paste}, Entry{"undo:", &TextResponding::undo},
                    Entry{"redo:", &TextResponding::redo}, Entry{"selectAll:", &TextResponding::selectAll},
                    Entry{"complete:", &TextResponding::complete}}) {
        // The member pointer is copied out so that the lambda captures only it, not the loop's
        // temporary entry.
        auto fn = e.fn;
        cls.define(e.name, [fn](const Call& c) {
            // Zero or one argument is allowed, since the sender is optional. The receiver is
            // fetched as T and then viewed as TextResponding, so T must derive from it. The bool
            // the member returns is discarded, and the action answers nil.
            c.expectArguments(0, 1);
            (static_cast<TextResponding&>(c.selfAs<T>()).*fn)();
            return Value();
        });
    }
}

void registerControl(Class& cls)
{
    ClassRegistrar<Control> reg(cls);
    reg.allocator();
    // The target's sample is nil. The action reads back as nil when it is empty and as a symbol
    // otherwise. Its writer takes the text through textFrom, so the symbol sample is accepted
    // there.
    reg.property("target", "setTarget:", Value(), [](Control& x) { return objectValue(x.target()); },
                 [](Control& x, const Value& v) { x.setTarget(objectFrom(v)); });
    reg.property("action", "setAction:", Value::symbol("enter_action"),
                 [](Control& x) { return x.action().empty() ? Value() : Value::symbol(x.action()); },
                 [](Control& x, const Value& v) { x.setAction(textFrom(v)); });
    reg.property("stringValue", "setStringValue:", Value("Save Task"),
                 [](Control& x) { return Value(x.stringValue()); },
                 [](Control& x, const Value& v) { x.setStringValue(textFrom(v)); });
    // The value a table's data source gives a cell: shown as text.
    reg.property("objectValue", "setObjectValue:", Value("Buy milk"), [](Control& x) { return Value(x.stringValue()); },
                 [](Control& x, const Value& v) { x.setStringValue(v.isNil() ? std::string() : v.isText() ? v.asText() : v.toText()); });
    reg.property("font", "setFont:", fontValue(*Font::named("Avenir Next", 19)),
                 [](Control& x) { return fontValue(x.font()); }, [](Control& x, const Value& v) { x.setFont(fontFrom(v)); });
    // Alignment crosses as the integer form produced by alignmentValue and read by alignmentFrom,
    // the same form as the NS...TextAlignment constants registered at the end.
    reg.property("alignment", "setAlignment:", Value(std::int64_t(1)),
                 [](Control& x) { return alignmentValue(x.alignment()); },
                 [](Control& x, const Value& v) { x.setAlignment(alignmentFrom(v)); });
    // Boolean writers use truthy, so any truthy value enables the control and a falsy one disables
    // it.
    reg.property("isEnabled", "setEnabled:", Value(false), [](Control& x) { return Value(x.isEnabled()); },
                 [](Control& x, const Value& v) { x.setEnabled(v.truthy()); });
    // Answers whatever Control::sendAction returns, wrapped as a Value.
    reg.action("sendAction", [](Control& x, const Call&) { return Value(x.sendAction()); });
}

void registerTextField(Class& cls)
{
    ClassRegistrar<TextField> reg(cls);
    reg.allocator();
    // The field's own flags are separate properties, each with a reader and a writer taking truthy
    // values.
    reg.property("isEditable", "setEditable:", Value(false), [](TextField& x) { return Value(x.isEditable()); },
                 [](TextField& x, const Value& v) { x.setEditable(v.truthy()); });
    reg.property("isSelectable", "setSelectable:", Value(false), [](TextField& x) { return Value(x.isSelectable()); },
                 [](TextField& x, const Value& v) { x.setSelectable(v.truthy()); });
    reg.property("isBordered", "setBordered:", Value(true), [](TextField& x) { return Value(x.isBordered()); },
                 [](TextField& x, const Value& v) { x.setBordered(v.truthy()); });
    reg.property("isBezeled", "setBezeled:", Value(false), [](TextField& x) { return Value(x.isBezeled()); },
                 [](TextField& x, const Value& v) { x.setBezeled(v.truthy()); });
    reg.property("drawsBackground", "setDrawsBackground:", Value(false),
                 [](TextField& x) { return Value(x.drawsBackground()); },
                 [](TextField& x, const Value& v) { x.setDrawsBackground(v.truthy()); });
    // When colourFrom yields no colour, the writers fall back: clear for backgrounds and black for
    // text.
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour::from_bytes(251, 250, 244, 0)),
                 [](TextField& x) { return colourValue(x.backgroundColor()); },
                 [](TextField& x, const Value& v) { x.setBackgroundColor(colourFrom(v).value_or(Colour::clear())); });
    reg.property("textColor", "setTextColor:", colourValue(Colour::from_bytes(134, 144, 121)),
                 [](TextField& x) { return colourValue(x.textColor()); },
                 [](TextField& x, const Value& v) { x.setTextColor(colourFrom(v).value_or(Colour::black())); });
    reg.property("placeholderString", "setPlaceholderString:", Value("Task"),
                 [](TextField& x) { return Value(x.placeholderString()); },
                 [](TextField& x, const Value& v) { x.setPlaceholderString(textFrom(v)); });
    reg.property("delegate", "setDelegate:", Value(), [](TextField& x) { return objectValue(x.delegate()); },
                 [](TextField& x, const Value& v) { x.setDelegate(objectFrom(v)); });
    // The ring type is stored as an int cast from the integer argument.
    reg.property("focusRingType", "setFocusRingType:", Value(std::int64_t(1)),
                 [](TextField& x) { return Value(std::int64_t(x.focusRingType())); },
                 [](TextField& x, const Value& v) { x.setFocusRingType(static_cast<int>(v.asInteger())); });
    // The field is its own cell: the placeholder and the other cell settings reach it.
    reg.action("cell", [](TextField& x, const Call&) { return x.self(); });
    // The editing actions are defined on NSTextField itself, which requires TextField to derive
    // from TextResponding.
    textResponder<TextField>(cls);
}

void registerTextView(Class& cls)
{
    ClassRegistrar<TextView> reg(cls);
    reg.allocator();
    reg.property("string", "setString:", Value("What You're Doing Today"),
                 [](TextView& x) { return Value(x.string()); }, [](TextView& x, const Value& v) { x.setString(textFrom(v)); });
    // A second argument is allowed and ignored. Only the first is inserted, through textFrom.
    reg.action("insertText:", [](TextView& x, const Call& c) {
        c.expectArguments(1, 2);
        x.insertText(textFrom(c.arg(0)));
        return Value();
    });
    // The default list: words of the text that continue the partial word. The range is
    // [location, length] in characters.
    reg.action("completionsForPartialWordRange:indexOfSelectedItem:", [](TextView& x, const Call& c) {
        // defaultCompletions works on byte offsets into the UTF-8 string, so both ends of the
        // character range are converted before the call. The index-of-selected-item argument is
        // ignored.
        c.expectArguments(1, 2);
        const auto& text = x.string();
        // Counts lead bytes, meaning those not of the form 10xxxxxx, and stops at the lead byte of
        // character number chars, answering its byte index. For "héllo", where é takes 2 bytes,
        // chars = 2 stops at byte 3. A count past the end, or a negative one, answers text.size().
        auto byteAt = [&](std::int64_t chars) {
            size_t i = 0;
            for (std::int64_t n = 0; i < text.size(); ++i)
                if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == chars)
                    break;
            return i;
        };
        const auto& range = c.arg(0).asList();
        std::int64_t location = range.at(0).asInteger();
        // Each end is found by a fresh scan from the start. A location past the text gives from =
        // to = text.size(), which is an empty span at the end.
        size_t from = byteAt(location), to = byteAt(location + range.at(1).asInteger());
        Value list = Value::list();
        for (auto& word : x.defaultCompletions(from, to))
            list.asList().push(Value(word));
        return list;
    });
    // The three alignment actions take the sender, ignore it and answer nil.
    reg.action("alignCenter:", [](TextView& x, const Call&) { x.alignCenter(); return Value(); });
    reg.action("alignLeft:", [](TextView& x, const Call&) { x.alignLeft(); return Value(); });
    reg.action("alignRight:", [](TextView& x, const Call&) { x.alignRight(); return Value(); });
    reg.property("alignment", "setAlignment:", Value(std::int64_t(2)),
                 [](TextView& x) { return alignmentValue(x.alignment()); },
                 [](TextView& x, const Value& v) { x.setAlignment(alignmentFrom(v)); });
    reg.property("isEditable", "setEditable:", Value(false), [](TextView& x) { return Value(x.isEditable()); },
                 [](TextView& x, const Value& v) { x.setEditable(v.truthy()); });
    reg.property("isSelectable", "setSelectable:", Value(false), [](TextView& x) { return Value(x.isSelectable()); },
                 [](TextView& x, const Value& v) { x.setSelectable(v.truthy()); });
    reg.property("font", "setFont:", fontValue(Font::title(24)), [](TextView& x) { return fontValue(x.font()); },
                 [](TextView& x, const Value& v) { x.setFont(fontFrom(v)); });
    reg.property("textColor", "setTextColor:", colourValue(Colour::from_bytes(190, 203, 185)),
                 [](TextView& x) { return colourValue(x.textColor()); },
                 [](TextView& x, const Value& v) { x.setTextColor(colourFrom(v).value_or(Colour::black())); });
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour::clear()),
                 [](TextView& x) { return colourValue(x.backgroundColor()); },
                 [](TextView& x, const Value& v) { x.setBackgroundColor(colourFrom(v).value_or(Colour::clear())); });
    reg.property("drawsBackground", "setDrawsBackground:", Value(false),
                 [](TextView& x) { return Value(x.drawsBackground()); },
                 [](TextView& x, const Value& v) { x.setDrawsBackground(v.truthy()); });
    reg.property("delegate", "setDelegate:", Value(), [](TextView& x) { return objectValue(x.delegate()); },
                 [](TextView& x, const Value& v) { x.setDelegate(objectFrom(v)); });
    // NSTextView gets the same seven editing actions as NSTextField.
    textResponder<TextView>(cls);
}

// What a button and its cell both answer, each reaching the cell.
template<typename T, typename CellOf>
void buttonCellProperties(ClassRegistrar<T>& reg, CellOf cellOf)
{
    // Every lambda calls cellOf afresh, so a button answers for whatever cell it holds at the time
    // of the call, including one installed later through setCell:.
    reg.property("title", "setTitle:", Value("Get to Work"), [cellOf](T& x) { return Value(cellOf(x).title()); },
                 [cellOf](T& x, const Value& v) { cellOf(x).setTitle(textFrom(v)); });
    reg.property("isBordered", "setBordered:", Value(false), [cellOf](T& x) { return Value(cellOf(x).isBordered()); },
                 [cellOf](T& x, const Value& v) { cellOf(x).setBordered(v.truthy()); });
    // The cell's background colour is optional. No colour reads as nil, and a value colourFrom
    // cannot read clears the colour instead of falling back to a default.
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour::from_bytes(251, 250, 244)),
                 [cellOf](T& x) { return cellOf(x).backgroundColor() ? colourValue(*cellOf(x).backgroundColor()) : Value(); },
                 [cellOf](T& x, const Value& v) { cellOf(x).setBackgroundColor(colourFrom(v)); });
    reg.property("image", "setImage:", sampleImage(), [cellOf](T& x) { return imageValue(cellOf(x).image()); },
                 [cellOf](T& x, const Value& v) { cellOf(x).setImage(imageFrom(v)); });
    // Image position, bezel style, button type and state are plain integers, matching the
    // constants registerButtonCell publishes. The writers cast any integer to int and pass it on.
    reg.property("imagePosition", "setImagePosition:", integerValue(ButtonCell::ImageOnly),
                 [cellOf](T& x) { return integerValue(cellOf(x).imagePosition()); },
                 [cellOf](T& x, const Value& v) { cellOf(x).setImagePosition(static_cast<int>(v.asInteger())); });
    reg.property("bezelStyle", "setBezelStyle:", integerValue(ButtonCell::RoundRect),
                 [cellOf](T& x) { return integerValue(cellOf(x).bezelStyle()); },
                 [cellOf](T& x, const Value& v) { cellOf(x).setBezelStyle(static_cast<int>(v.asInteger())); });
    reg.property("buttonType", "setButtonType:", integerValue(ButtonCell::PushOnPushOff),
                 [cellOf](T& x) { return integerValue(cellOf(x).buttonType()); },
                 [cellOf](T& x, const Value& v) { cellOf(x).setButtonType(static_cast<int>(v.asInteger())); });
    reg.property("state", "setState:", integerValue(ButtonCell::On), [cellOf](T& x) { return integerValue(cellOf(x).state()); },
                 [cellOf](T& x, const Value& v) { cellOf(x).setState(static_cast<int>(v.asInteger())); });
}

void registerButton(Class& cls)
{
    ClassRegistrar<Button> reg(cls);
    reg.allocator();
    // These properties reach the cell through x.cell(), which must hold a cell whenever they run.
    buttonCellProperties(reg, [](Button& x) -> ButtonCell& { return *x.cell(); });
    // The writer's selector is highlight:, not setHighlighted:, so scripts read with isHighlighted
    // and write with highlight:.
    reg.property("isHighlighted", "highlight:", Value(true), [](Button& x) { return Value(x.isHighlighted()); },
                 [](Button& x, const Value& v) { x.setHighlighted(v.truthy()); });
    // setCell: takes the argument's shared pointer, so the button and the script share one cell
    // object.
    reg.property("cell", "setCell:", Value(std::make_shared<ButtonCell>()), [](Button& x) { return Value(x.cell()); },
                 [](Button& x, const Value& v) { x.setCell(v.pointerAs<ButtonCell>()); });
    reg.property("keyEquivalent", "setKeyEquivalent:", Value("\r"), [](Button& x) { return Value(x.keyEquivalent()); },
                 [](Button& x, const Value& v) { x.setKeyEquivalent(textFrom(v)); });
    // The mask is stored as 32 bits. The sample is the command-key flag of Event.
    reg.property("keyEquivalentModifierMask", "setKeyEquivalentModifierMask:", Value(std::int64_t(Event::Command)),
                 [](Button& x) { return Value(std::int64_t(x.keyEquivalentModifierMask())); },
                 [](Button& x, const Value& v) { x.setKeyEquivalentModifierMask(static_cast<std::uint32_t>(v.asInteger())); });
    // sizeToFit is a command and answers nil. performClick: is an action that returns nil
    // explicitly, which gives the same result.
    reg.command("sizeToFit", [](Button& x, const Call&) { x.sizeToFit(); });
    reg.action("performClick:", [](Button& x, const Call&) { x.performClick(); return Value(); });
}

void registerButtonCell(Class& cls)
{
    ClassRegistrar<ButtonCell> reg(cls);
    reg.allocator();
    buttonCellProperties(reg, [](ButtonCell& x) -> ButtonCell& { return x; });
    reg.property("isEnabled", "setEnabled:", Value(false), [](ButtonCell& x) { return Value(x.isEnabled()); },
                 [](ButtonCell& x, const Value& v) { x.setEnabled(v.truthy()); });
    reg.property("font", "setFont:", fontValue(Font::system(12)), [](ButtonCell& x) { return fontValue(x.font()); },
                 [](ButtonCell& x, const Value& v) { x.setFont(fontFrom(v)); });
    // The cell's highlight is read-only here. Changing it goes through
    // highlight:withFrame:inView:.
    reg.action("isHighlighted", [](ButtonCell& x, const Call&) { return Value(x.isHighlighted()); });
    reg.action("controlView", [](ButtonCell& x, const Call&) {
        // A cell without a control view answers nil. Otherwise the answer is the view's own shared
        // pointer, so scripts get back the existing object, not a new wrapper.
        return x.controlView() ? Value(x.controlView()->sharedFromThis()) : Value();
    });
    reg.command("highlight:withFrame:inView:", [](ButtonCell& x, const Call& c) {
        c.expectArguments(3);
        // Takes exactly three arguments: a flag, a rectangle and a view. A third argument that is
        // not a view throws from as<View>.
        x.highlight(c.arg(0).truthy(), rectFrom(c.arg(1)), c.arg(2).as<View>());
    });
    auto& rt = runtime::Runtime::instance();
    // Bezel styles, button types, image positions and states are published as global integers
    // taken from ButtonCell's enums.
    const std::pair<const char*, int> constants[] = {
        {"NSRoundedBezelStyle", ButtonCell::Rounded},         {"NSRegularSquareBezelStyle", ButtonCell::RegularSquare},
        {"NSShadowlessSquareBezelStyle", ButtonCell::ShadowlessSquare}, {"NSSmallSquareBezelStyle", ButtonCell::SmallSquare},
        {"NSTexturedRoundedBezelStyle", ButtonCell::TexturedRounded}, {"NSRoundRectBezelStyle", ButtonCell::RoundRect},
        {"NSRecessedBezelStyle", ButtonCell::Recessed},       {"NSInlineBezelStyle", ButtonCell::Inline},
        {"NSMomentaryLightButton", ButtonCell::MomentaryLight}, {"NSPushOnPushOffButton", ButtonCell::PushOnPushOff},
        {"NSToggleButton", ButtonCell::Toggle},               {"NSSwitchButton", ButtonCell::Switch},
        {"NSRadioButton", ButtonCell::Radio},                 {"NSMomentaryChangeButton", ButtonCell::MomentaryChange},
        {"NSOnOffButton", ButtonCell::OnOff},                 {"NSMomentaryPushInButton", ButtonCell::MomentaryPushIn},
        {"NSNoImage", ButtonCell::NoImage},                   {"NSImageOnly", ButtonCell::ImageOnly},
        {"NSImageLeft", ButtonCell::ImageLeft},               {"NSImageRight", ButtonCell::ImageRight},
        {"NSImageBelow", ButtonCell::ImageBelow},             {"NSImageAbove", ButtonCell::ImageAbove},
        {"NSImageOverlaps", ButtonCell::ImageOverlaps},       {"NSOffState", ButtonCell::Off},
        {"NSOnState", ButtonCell::On},                        {"NSMixedState", ButtonCell::Mixed},
    };
    for (auto& [name, value] : constants)
        rt.setConstant(name, Value(std::int64_t(value)));
}

void registerBox(Class& cls)
{
    ClassRegistrar<Box> reg(cls);
    reg.allocator();
    // The box type, border type and other integer settings are cast to int, with the Box enum
    // values as samples.
    reg.property("boxType", "setBoxType:", Value(std::int64_t(Box::Custom)), [](Box& x) { return Value(std::int64_t(x.boxType())); },
                 [](Box& x, const Value& v) { x.setBoxType(static_cast<int>(v.asInteger())); });
    reg.property("isOpaque", "setOpaque:", Value(true), [](Box& x) { return Value(x.isOpaque()); },
                 [](Box& x, const Value& v) { x.setOpaque(v.truthy()); });
    reg.property("borderType", "setBorderType:", Value(std::int64_t(Box::NoBorder)),
                 [](Box& x) { return Value(std::int64_t(x.borderType())); },
                 [](Box& x, const Value& v) { x.setBorderType(static_cast<int>(v.asInteger())); });
    reg.property("title", "setTitle:", Value(""), [](Box& x) { return Value(x.title()); },
                 [](Box& x, const Value& v) { x.setTitle(textFrom(v)); });
    reg.property("borderWidth", "setBorderWidth:", Value(0.0), [](Box& x) { return Value(x.borderWidth()); },
                 [](Box& x, const Value& v) { x.setBorderWidth(v.asFloat()); });
    reg.property("cornerRadius", "setCornerRadius:", Value(14.0), [](Box& x) { return Value(x.cornerRadius()); },
                 [](Box& x, const Value& v) { x.setCornerRadius(v.asFloat()); });
    // The samples are translucent black. A value colourFrom cannot read clears the fill or border
    // colour.
    reg.property("fillColor", "setFillColor:", colourValue(Colour(0, 0, 0, 0.03)), [](Box& x) { return colourValue(x.fillColor()); },
                 [](Box& x, const Value& v) { x.setFillColor(colourFrom(v).value_or(Colour::clear())); });
    reg.property("borderColor", "setBorderColor:", colourValue(Colour(0, 0, 0, 0.06)),
                 [](Box& x) { return colourValue(x.borderColor()); },
                 [](Box& x, const Value& v) { x.setBorderColor(colourFrom(v).value_or(Colour::clear())); });
    reg.property("contentViewMargins", "setContentViewMargins:", sizeValue({0, 0}),
                 [](Box& x) { return sizeValue(x.contentViewMargins()); },
                 [](Box& x, const Value& v) { x.setContentViewMargins(sizeFrom(v)); });
    reg.property("isTransparent", "setTransparent:", Value(true), [](Box& x) { return Value(x.isTransparent()); },
                 [](Box& x, const Value& v) { x.setTransparent(v.truthy()); });
    // nil removes the content view. Any other value is taken as a shared View pointer.
    reg.property("contentView", "setContentView:", Value(), [](Box& x) { return objectValue(x.contentView()); },
                 [](Box& x, const Value& v) { x.setContentView(v.isNil() ? nullptr : v.pointerAs<View>()); });
    // These three are class constants on NSBox, unlike the global constants the other controls
    // publish.
    cls.setConstant("NoBorder", Value(std::int64_t(Box::NoBorder)));
    cls.setConstant("LineBorder", Value(std::int64_t(Box::LineBorder)));
    cls.setConstant("BoxCustom", Value(std::int64_t(Box::Custom)));
}

// Converts each list element with textFrom, keeping the order.
std::vector<std::string> textsFrom(const Value& v)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < v.asList().size(); ++i)
        texts.push_back(textFrom(v.asList().at(static_cast<std::int64_t>(i))));
    return texts;
}

void registerPopUpButton(Class& cls)
{
    ClassRegistrar<PopUpButton> reg(cls);
    reg.allocator();
    // Only the frame is applied. The pullsDown flag is counted as an argument but otherwise
    // ignored. The receiver is answered, so the call can stand in for an initializer.
    cls.define("initWithFrame:pullsDown:", [](const Call& c) {
        c.expectArguments(2);
        c.selfAs<PopUpButton>().setFrame(rectFrom(c.arg(0)));
        return c.self;
    });
    reg.command("addItemWithTitle:", [](PopUpButton& x, const Call& c) { x.addItemWithTitle(textFrom(c.arg(0))); });
    reg.command("addItemsWithTitles:", [](PopUpButton& x, const Call& c) { x.addItemsWithTitles(textsFrom(c.arg(0))); });
    // If indexFrom cannot read the index, the item is inserted at 0.
    reg.command("insertItemWithTitle:atIndex:", [](PopUpButton& x, const Call& c) {
        x.insertItemWithTitle(textFrom(c.arg(0)), indexFrom(c.arg(1)).value_or(0));
    });
    // If the index cannot be read, nothing is removed.
    reg.command("removeItemAtIndex:", [](PopUpButton& x, const Call& c) {
        if (auto i = indexFrom(c.arg(0)))
            x.removeItemAtIndex(*i);
    });
    reg.command("removeAllItems", [](PopUpButton& x, const Call&) { x.removeAllItems(); });
    reg.action("itemTitles", [](PopUpButton& x, const Call&) {
        Value list = Value::list();
        for (auto& t : x.itemTitles())
            list.asList().push(Value(t));
        return list;
    });
    reg.action("numberOfItems", [](PopUpButton& x, const Call&) { return Value(std::int64_t(x.numberOfItems())); });
    // An unreadable index answers nil, and so does a null item from itemAtIndex.
    reg.action("itemAtIndex:", [](PopUpButton& x, const Call& c) {
        auto i = indexFrom(c.arg(0));
        return objectValue(i ? x.itemAtIndex(*i) : nullptr);
    });
    reg.action("itemTitleAtIndex:", [](PopUpButton& x, const Call& c) {
        auto i = indexFrom(c.arg(0));
        auto item = i ? x.itemAtIndex(*i) : nullptr;
        // A missing item gives empty text here rather than nil.
        return Value(item ? item->title() : std::string());
    });
    // The search goes through the pop-up's menu, not the button.
    reg.action("itemWithTitle:", [](PopUpButton& x, const Call& c) { return objectValue(x.menu()->itemWithTitle(textFrom(c.arg(0)))); });
    reg.action("indexOfItemWithTitle:", [](PopUpButton& x, const Call& c) {
        return indexValue(x.indexOfItemWithTitle(textFrom(c.arg(0))));
    });
    // An empty pop-up answers nil. Otherwise it answers the item at numberOfItems - 1, so the last
    // of three items is index 2.
    reg.action("lastItem", [](PopUpButton& x, const Call&) {
        return objectValue(x.numberOfItems() ? x.itemAtIndex(x.numberOfItems() - 1) : nullptr);
    });
    reg.action("menu", [](PopUpButton& x, const Call&) { return Value(x.menu()); });
    reg.action("selectedItem", [](PopUpButton& x, const Call&) { return objectValue(x.selectedItem()); });
    reg.action("titleOfSelectedItem", [](PopUpButton& x, const Call&) { return Value(x.titleOfSelectedItem()); });
    // The writer of the selected index is selectItemAtIndex:. The optional from indexFrom is
    // passed on as it is, so an unreadable index reaches the button as no index.
    reg.property("indexOfSelectedItem", "selectItemAtIndex:", Value(std::int64_t(-1)),
                 [](PopUpButton& x) { return indexValue(x.indexOfSelectedItem()); },
                 [](PopUpButton& x, const Value& v) { x.selectItemAtIndex(indexFrom(v)); });
    reg.command("selectItemWithTitle:", [](PopUpButton& x, const Call& c) { x.selectItemWithTitle(textFrom(c.arg(0))); });
    reg.command("selectItem:", [](PopUpButton& x, const Call& c) {
        // nil clears the selection. An item is selected by its position in the menu, found through
        // indexOfItem, not by the item object itself.
        x.selectItemAtIndex(c.arg(0).isNil() ? std::nullopt : x.menu()->indexOfItem(c.arg(0).as<MenuItem>()));
    });
}

void registerDatePicker(Class& cls)
{
    ClassRegistrar<DatePicker> reg(cls);
    reg.allocator();
    // The date crosses as a runtime time value, and the writer requires asTime to accept its
    // argument.
    reg.property("dateValue", "setDateValue:", Value(runtime::Time::local(2026, 3, 14, 9, 30)),
                 [](DatePicker& x) { return Value(x.dateValue()); }, [](DatePicker& x, const Value& v) { x.setDateValue(v.asTime()); });
    reg.property("datePickerStyle", "setDatePickerStyle:", Value(std::int64_t(DatePicker::ClockAndCalendar)),
                 [](DatePicker& x) { return Value(std::int64_t(x.datePickerStyle())); },
                 [](DatePicker& x, const Value& v) { x.setDatePickerStyle(static_cast<int>(v.asInteger())); });
    reg.property("isBordered", "setBordered:", Value(false), [](DatePicker& x) { return Value(x.isBordered()); },
                 [](DatePicker& x, const Value& v) { x.setBordered(v.truthy()); });
    reg.property("drawsBackground", "setDrawsBackground:", Value(true), [](DatePicker& x) { return Value(x.drawsBackground()); },
                 [](DatePicker& x, const Value& v) { x.setDrawsBackground(v.truthy()); });
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour::white()),
                 [](DatePicker& x) { return colourValue(x.backgroundColor()); },
                 [](DatePicker& x, const Value& v) { x.setBackgroundColor(colourFrom(v).value_or(Colour::clear())); });
    reg.property("textColor", "setTextColor:", colourValue(Colour::from_bytes(134, 144, 121)),
                 [](DatePicker& x) { return colourValue(x.textColor()); },
                 [](DatePicker& x, const Value& v) { x.setTextColor(colourFrom(v).value_or(Colour::black())); });
    // delegate maps to the cell delegate, and cell answers the picker itself, so both paths reach
    // the same settings.
    reg.property("delegate", "setDelegate:", Value(), [](DatePicker& x) { return objectValue(x.cellDelegate()); },
                 [](DatePicker& x, const Value& v) { x.setCellDelegate(objectFrom(v)); });
    reg.action("cell", [](DatePicker& x, const Call&) { return x.self(); });
    auto& rt = runtime::Runtime::instance();
    // The three picker styles are published as global integers from DatePicker's enum.
    rt.setConstant("NSTextFieldAndStepperDatePickerStyle", Value(std::int64_t(DatePicker::TextFieldAndStepper)));
    rt.setConstant("NSClockAndCalendarDatePickerStyle", Value(std::int64_t(DatePicker::ClockAndCalendar)));
    rt.setConstant("NSTextFieldDatePickerStyle", Value(std::int64_t(DatePicker::TextField)));
}

} // namespace

// Every class is defined before any is filled. NSControl, NSText and NSBox descend from NSView,
// NSPopUpButton from NSButton, NSDatePicker from NSControl, and NSButtonCell from NSCell, which
// descends from NSObject.
void registerControlClasses()
{
    auto& rt = runtime::Runtime::instance();
    Class& view = rt.classNamed("NSView");
    Class& control = rt.defineClass("NSControl", &view);
    Class& textField = rt.defineClass("NSTextField", &control);
    Class& text = rt.defineClass("NSText", &view);
    Class& textView = rt.defineClass("NSTextView", &text);
    Class& button = rt.defineClass("NSButton", &control);
    Class& cell = rt.defineClass("NSCell", &rt.classNamed("NSObject"));
    Class& buttonCell = rt.defineClass("NSButtonCell", &cell);
    Class& box = rt.defineClass("NSBox", &view);
    Class& popUp = rt.defineClass("NSPopUpButton", &button);
    Class& datePicker = rt.defineClass("NSDatePicker", &control);
    registerControl(control);
    registerTextField(textField);
    registerTextView(textView);
    registerButton(button);
    registerButtonCell(buttonCell);
    registerBox(box);
    registerPopUpButton(popUp);
    registerDatePicker(datePicker);
    // Both naming families map to the same five alignments, so either spelling gives the same
    // value.
    const std::pair<const char*, TextAlignment> alignments[] = {
        {"NSLeftTextAlignment", TextAlignment::Left},           {"NSRightTextAlignment", TextAlignment::Right},
        {"NSCenterTextAlignment", TextAlignment::Center},       {"NSJustifiedTextAlignment", TextAlignment::Justified},
        {"NSNaturalTextAlignment", TextAlignment::Natural},     {"NSTextAlignmentLeft", TextAlignment::Left},
        {"NSTextAlignmentRight", TextAlignment::Right},         {"NSTextAlignmentCenter", TextAlignment::Center},
        {"NSTextAlignmentJustified", TextAlignment::Justified}, {"NSTextAlignmentNatural", TextAlignment::Natural},
    };
    for (auto& [name, a] : alignments)
        rt.setConstant(name, alignmentValue(a));
}

} // namespace qw::platform

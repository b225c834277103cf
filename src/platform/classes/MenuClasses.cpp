/*
 * Binds the platform's menu, menu item, status bar, status item, alert, cursor and image classes
 * to the object model, one registration function per class, each wiring named operations to the
 * C++ object behind the receiver. registerMenuClasses defines every class first and only then
 * calls the registrations, since several of them build sample values of other classes. Text,
 * index, object and image arguments go through the conversions in PlatformValues, so every
 * operation reads nil, symbols and negative indexes the same way. Key masks, status item lengths,
 * alert results and alert styles are published as runtime constants along the way.
 */
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/classes/AttributedStringObjects.h"
#include "platform/classes/ClassRegistrar.h"
#include "platform/classes/ClassRegistrations.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/Alert.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/StatusBar.h"
#include "platform/controls/StatusItem.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Image.h"
#include "platform/views/Application.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

// The three-argument initializer sets the title, action and key equivalent from text and answers
// the receiver. Each property pairs a getter name, a setter name, a sample value and two lambdas
// that convert between the item and object-model values.
void registerMenuItem(Class& cls)
{
    ClassRegistrar<MenuItem> reg(cls);
    reg.allocator();
    cls.define("initWithTitle:action:keyEquivalent:", [](const Call& c) {
        c.expectArguments(3);
        auto& item = c.selfAs<MenuItem>();
        item.setTitle(textFrom(c.arg(0)));
        item.setAction(textFrom(c.arg(1)));
        item.setKeyEquivalent(textFrom(c.arg(2)));
        return c.self;
    });
    // This is a class method, so it needs no allocated receiver; it wraps whatever
    // MenuItem::separator() gives.
    cls.defineClassMethod("separatorItem", [](const Call&) { return Value(MenuItem::separator()); });
    reg.property("title", "setTitle:", Value("Quit"), [](MenuItem& x) { return Value(x.title()); },
                 [](MenuItem& x, const Value& v) { x.setTitle(textFrom(v)); });
    // An empty action reads back as nil and any other as a symbol. The setter takes a symbol or
    // text alike through textFrom, so a symbol read here can be written back unchanged.
    reg.property("action", "setAction:", Value::symbol("show"),
                 [](MenuItem& x) { return x.action().empty() ? Value() : Value::symbol(x.action()); },
                 [](MenuItem& x, const Value& v) { x.setAction(textFrom(v)); });
    // Nil clears the target; objectFrom hands the item shared ownership of the object passed in.
    reg.property("target", "setTarget:", Value(), [](MenuItem& x) { return objectValue(x.target()); },
                 [](MenuItem& x, const Value& v) { x.setTarget(objectFrom(v)); });
    // The mask is stored as 32 bits, using the same Event bits that registerKeyMasks publishes as
    // constants.
    reg.property("keyEquivalentModifierMask", "setKeyEquivalentModifierMask:", integerValue(Event::Command | Event::Option),
                 [](MenuItem& x) { return integerValue(x.keyEquivalentModifierMask()); },
                 [](MenuItem& x, const Value& v) { x.setKeyEquivalentModifierMask(static_cast<std::uint32_t>(v.asInteger())); });
    // With no attributed title set, the plain title is wrapped in a fresh AttributedString, so
    // this getter never answers nil.
    reg.action("attributedTitle", [](MenuItem& x, const Call&) {
        return attributedStringValue(x.attributedTitle() ? *x.attributedTitle() : AttributedString(x.title()));
    });
    // Takes only an attributed string object, and answers the argument itself rather than a value
    // read back from the item.
    reg.action("setAttributedTitle:", [](MenuItem& x, const Call& c) {
        c.expectArguments(1);
        x.setAttributedTitle(c.arg(0).as<AttributedStringObject>().value);
        return c.arg(0);
    });
    reg.property("keyEquivalent", "setKeyEquivalent:", Value("q"), [](MenuItem& x) { return Value(x.keyEquivalent()); },
                 [](MenuItem& x, const Value& v) { x.setKeyEquivalent(textFrom(v)); });
    reg.property("isHidden", "setHidden:", Value(true), [](MenuItem& x) { return Value(x.isHidden()); },
                 [](MenuItem& x, const Value& v) { x.setHidden(v.truthy()); });
    reg.property("isEnabled", "setEnabled:", Value(true), [](MenuItem& x) { return Value(x.isEnabled()); },
                 [](MenuItem& x, const Value& v) { x.setEnabled(v.truthy()); });
    reg.property("tag", "setTag:", integerValue(3), [](MenuItem& x) { return integerValue(x.tag()); },
                 [](MenuItem& x, const Value& v) { x.setTag(static_cast<int>(v.asInteger())); });
    reg.property("state", "setState:", integerValue(1), [](MenuItem& x) { return integerValue(x.state()); },
                 [](MenuItem& x, const Value& v) { x.setState(static_cast<int>(v.asInteger())); });
    reg.property("image", "setImage:", sampleImage(), [](MenuItem& x) { return imageValue(x.image()); },
                 [](MenuItem& x, const Value& v) { x.setImage(imageFrom(v)); });
    // Nil detaches the submenu; hasSubmenu below tests the same pointer.
    reg.property("submenu", "setSubmenu:", Value(std::make_shared<Menu>("Sub")), [](MenuItem& x) { return objectValue(x.submenu()); },
                 [](MenuItem& x, const Value& v) { x.setSubmenu(v.isNil() ? nullptr : v.pointerAs<Menu>()); });
    reg.action("hasSubmenu", [](MenuItem& x, const Call&) { return Value(x.submenu() != nullptr); });
    reg.action("isSeparatorItem", [](MenuItem& x, const Call&) { return Value(x.isSeparator()); });
    // Answers the owning menu's own object-model value, or nil while the item is in no menu.
    reg.action("menu", [](MenuItem& x, const Call&) { return x.menu() ? x.menu()->self() : Value(); });
}

// The modifier keys of key equivalents, by the platform's names.
void registerKeyMasks()
{
    auto& rt = runtime::Runtime::instance();
    // Each pair becomes a runtime constant holding its Event value as an integer.
    const std::pair<const char*, std::uint32_t> masks[] = {
        {"NSShiftKeyMask", Event::Shift},         {"NSControlKeyMask", Event::Control},
        {"NSAlternateKeyMask", Event::Option},    {"NSCommandKeyMask", Event::Command},
        {"NSAlphaShiftKeyMask", Event::CapsLock}, {"NSFunctionKeyMask", Event::Function},
        {"NSDeviceIndependentModifierFlagsMask", Event::DeviceIndependentMask},
    };
    for (auto& [name, mask] : masks)
        rt.setConstant(name, integerValue(mask));
}

// Items are passed as menu item objects. Indexes go through indexFrom, so any negative number
// means none, and each operation decides what none does.
void registerMenu(Class& cls)
{
    ClassRegistrar<Menu> reg(cls);
    reg.allocator();
    cls.define("initWithTitle:", [](const Call& c) {
        c.expectArguments(1);
        c.selfAs<Menu>().setTitle(textFrom(c.arg(0)));
        return c.self;
    });
    reg.property("title", "setTitle:", Value("Quindleway"), [](Menu& x) { return Value(x.title()); },
                 [](Menu& x, const Value& v) { x.setTitle(textFrom(v)); });
    reg.property("autoenablesItems", "setAutoenablesItems:", Value(false), [](Menu& x) { return Value(x.autoenablesItems()); },
                 [](Menu& x, const Value& v) { x.setAutoenablesItems(v.truthy()); });
    reg.command("addItem:", [](Menu& x, const Call& c) { x.addItem(c.arg(0).pointerAs<MenuItem>()); });
    // A negative index inserts at the front: value_or(0) turns none into 0, so -1 behaves like 0.
    reg.command("insertItem:atIndex:", [](Menu& x, const Call& c) {
        x.insertItem(c.arg(0).pointerAs<MenuItem>(), indexFrom(c.arg(1)).value_or(0));
    });
    // Answers the new item that the menu creates and adds.
    reg.action("addItemWithTitle:action:keyEquivalent:", [](Menu& x, const Call& c) {
        c.expectArguments(3);
        return Value(x.addItemWithTitle(textFrom(c.arg(0)), textFrom(c.arg(1)), textFrom(c.arg(2))));
    });
    reg.command("removeItem:", [](Menu& x, const Call& c) { x.removeItem(c.arg(0).as<MenuItem>()); });
    // A negative index removes nothing.
    reg.command("removeItemAtIndex:", [](Menu& x, const Call& c) {
        if (auto i = indexFrom(c.arg(0)))
            x.removeItemAtIndex(*i);
    });
    reg.command("removeAllItems", [](Menu& x, const Call&) { x.removeAllItems(); });
    // Copies the items into a new list on each call, so changing the list does not change the
    // menu.
    reg.action("itemArray", [](Menu& x, const Call&) {
        Value list = Value::list();
        for (auto& item : x.items())
            list.asList().push(Value(item));
        return list;
    });
    reg.action("numberOfItems", [](Menu& x, const Call&) { return integerValue(static_cast<std::int64_t>(x.numberOfItems())); });
    // A negative index answers nil without asking the menu.
    reg.action("itemAtIndex:", [](Menu& x, const Call& c) {
        auto i = indexFrom(c.arg(0));
        return objectValue(i ? x.itemAtIndex(*i) : nullptr);
    });
    reg.action("itemWithTitle:", [](Menu& x, const Call& c) { return objectValue(x.itemWithTitle(textFrom(c.arg(0)))); });
    // An item that is not in the menu answers -1, through indexValue's none.
    reg.action("indexOfItem:", [](Menu& x, const Call& c) { return indexValue(x.indexOfItem(c.arg(0).as<MenuItem>())); });
    reg.action("indexOfItemWithTitle:", [](Menu& x, const Call& c) { return indexValue(x.indexOfItemWithTitle(textFrom(c.arg(0)))); });
    // A negative index answers false without calling the menu; otherwise the answer is whatever
    // the menu reports for running the item's action.
    reg.action("performActionForItemAtIndex:", [](Menu& x, const Call& c) {
        auto i = indexFrom(c.arg(0));
        return Value(i && x.performActionForItemAtIndex(*i));
    });
    // update maps onto the menu's changed call.
    reg.command("update", [](Menu& x, const Call&) { x.changed(); });
}

// The bar has no allocator; the object model reaches it only through the systemStatusBar class
// method, which wraps StatusBar::systemPointer().
void registerStatusBar(Class& bar, Class& item)
{
    bar.defineClassMethod("systemStatusBar", [](const Call&) { return Value(StatusBar::systemPointer()); });
    ClassRegistrar<StatusBar> barReg(bar);
    // The length is read as a float, so either of the two length constants below can be passed
    // here or to setLength:.
    barReg.action("statusItemWithLength:", [](StatusBar& x, const Call& c) { return Value(x.statusItemWithLength(c.arg(0).asFloat())); });
    barReg.command("removeStatusItem:", [](StatusBar& x, const Call& c) { x.removeStatusItem(c.arg(0).as<StatusItem>()); });
    auto& rt = runtime::Runtime::instance();
    rt.setConstant("NSVariableStatusItemLength", Value(StatusItem::VariableLength));
    rt.setConstant("NSSquareStatusItemLength", Value(StatusItem::SquareLength));

    ClassRegistrar<StatusItem> reg(item);
    reg.allocator();
    reg.property("title", "setTitle:", Value("24:59"), [](StatusItem& x) { return Value(x.title()); },
                 [](StatusItem& x, const Value& v) { x.setTitle(textFrom(v)); });
    reg.property("image", "setImage:", sampleImage(), [](StatusItem& x) { return imageValue(x.image()); },
                 [](StatusItem& x, const Value& v) { x.setImage(imageFrom(v)); });
    reg.property("alternateImage", "setAlternateImage:", sampleImage(), [](StatusItem& x) { return imageValue(x.alternateImage()); },
                 [](StatusItem& x, const Value& v) { x.setAlternateImage(imageFrom(v)); });
    // Nil detaches the menu from the status item.
    reg.property("menu", "setMenu:", Value(std::make_shared<Menu>("Quindleway")), [](StatusItem& x) { return objectValue(x.menu()); },
                 [](StatusItem& x, const Value& v) { x.setMenu(v.isNil() ? nullptr : v.pointerAs<Menu>()); });
    reg.property("isEnabled", "setEnabled:", Value(false), [](StatusItem& x) { return Value(x.isEnabled()); },
                 [](StatusItem& x, const Value& v) { x.setEnabled(v.truthy()); });
    reg.property("highlightMode", "setHighlightMode:", Value(true), [](StatusItem& x) { return Value(x.highlightMode()); },
                 [](StatusItem& x, const Value& v) { x.setHighlightMode(v.truthy()); });
    reg.property("isVisible", "setVisible:", Value(false), [](StatusItem& x) { return Value(x.isVisible()); },
                 [](StatusItem& x, const Value& v) { x.setVisible(v.truthy()); });
    reg.property("length", "setLength:", Value(24.0), [](StatusItem& x) { return Value(x.length()); },
                 [](StatusItem& x, const Value& v) { x.setLength(v.asFloat()); });
}

// runModal answers the alert's result code as an integer, to be compared with the constants below.
void registerAlert(Class& cls)
{
    ClassRegistrar<Alert> reg(cls);
    reg.allocator();
    reg.property("messageText", "setMessageText:", Value("Are you sure?"), [](Alert& x) { return Value(x.messageText()); },
                 [](Alert& x, const Value& v) { x.setMessageText(textFrom(v)); });
    reg.property("informativeText", "setInformativeText:", Value("\nReally.\n\n"),
                 [](Alert& x) { return Value(x.informativeText()); },
                 [](Alert& x, const Value& v) { x.setInformativeText(textFrom(v)); });
    reg.property("alertStyle", "setAlertStyle:", integerValue(Alert::Informational), [](Alert& x) { return integerValue(x.alertStyle()); },
                 [](Alert& x, const Value& v) { x.setAlertStyle(static_cast<int>(v.asInteger())); });
    reg.command("addButtonWithTitle:", [](Alert& x, const Call& c) { x.addButtonWithTitle(textFrom(c.arg(0))); });
    reg.action("buttonTitles", [](Alert& x, const Call&) {
        Value list = Value::list();
        for (auto& t : x.buttonTitles())
            list.asList().push(Value(t));
        return list;
    });
    reg.action("runModal", [](Alert& x, const Call&) { return integerValue(x.runModal()); });
    auto& rt = runtime::Runtime::instance();
    // Button results count up from the first: the second button is FirstButtonReturn + 1 and the
    // third is FirstButtonReturn + 2. The alert styles share this table because they are integers
    // too.
    const std::pair<const char*, std::int64_t> codes[] = {
        {"NSAlertFirstButtonReturn", Alert::FirstButtonReturn},      {"NSAlertSecondButtonReturn", Alert::FirstButtonReturn + 1},
        {"NSAlertThirdButtonReturn", Alert::FirstButtonReturn + 2},  {"NSModalResponseCancel", Alert::CancelResponse},
        {"NSWarningAlertStyle", Alert::Warning},                     {"NSInformationalAlertStyle", Alert::Informational},
        {"NSCriticalAlertStyle", Alert::Critical},
    };
    for (auto& [name, code] : codes)
        rt.setConstant(name, integerValue(code));
}

// Each class method makes a new cursor object. CursorObject compares by shape, so two arrowCursor
// results are equal. The view part adds the cursor-rectangle operations of NSView.
void registerCursor(Class& cursor, Class& view)
{
    cursor.defineClassMethod("arrowCursor", [](const Call&) { return cursorValue(Cursor::Arrow); });
    cursor.defineClassMethod("pointingHandCursor", [](const Call&) { return cursorValue(Cursor::PointingHand); });
    cursor.defineClassMethod("IBeamCursor", [](const Call&) { return cursorValue(Cursor::IBeam); });
    // Makes the cursor current in the key window, the one the pointer works in.
    cursor.define("set", [](const Call& c) {
        // With no key window the call changes nothing; it answers nil in every case.
        if (auto window = Application::shared().keyWindow())
            window->setCursor(cursorFrom(c.self));
        return Value();
    });
    ClassRegistrar<View> reg(view);
    // The window asks for cursor rectangles by name, so a view class of the program that
    // defines resetCursorRects is heard; this one runs the C++ view's own.
    reg.command("resetCursorRects", [](View& v, const Call&) { v.resetCursorRects(); });
    // The rectangle may take either list shape that rectFrom accepts; a second argument that is
    // not a cursor raises TypeError.
    reg.command("addCursorRect:cursor:", [](View& v, const Call& c) {
        c.expectArguments(2);
        v.addCursorRect(rectFrom(c.arg(0)), cursorFrom(c.arg(1)));
    });
    reg.command("discardCursorRects", [](View& v, const Call&) { v.discardCursorRects(); });
}

// The allocator makes an image object with no picture, which initWithContentsOfFile: fills in;
// until then size reads the default Size.
void registerImage(Class& cls)
{
    cls.setAllocator([](Class&) -> std::shared_ptr<runtime::Object> { return std::make_shared<ImageObject>(nullptr); });
    // The bundle's images: images/NAME in its resource folder, with or without its
    // extension ("MenuIcon.png" finds the SVG we ship). A missing image answers nil and
    // is logged once per name. An image once read is kept by its name, as images never
    // change: a list that draws the same icon in every row reads its file once.
    cls.defineClassMethod("imageNamed:", [](const Call& c) {
        // The cache key is the name as asked, so "Icon" and "Icon.svg" are cached separately even
        // when both reach the same file.
        std::string name = textFrom(c.arg(0));
        // These function-local statics are one cache and one lock shared by all calls, created on
        // first use.
        static std::mutex cacheMutex;
        static std::map<std::string, std::shared_ptr<Image>> cache;
        {
            std::lock_guard lock(cacheMutex);
            // The lock covers only lookup and insertion, not the file read, so two threads asking
            // for a new name at once may both read the file.
            if (auto found = cache.find(name); found != cache.end())
                return imageValue(found->second);
        }
        std::filesystem::path asked(name);
        // extension() includes the dot, which substr(1) drops. "MenuIcon.png" gives ext "png" and
        // stem "MenuIcon"; "MenuIcon" gives an empty ext and the whole name as stem.
        std::string ext = asked.has_extension() ? asked.extension().string().substr(1) : std::string();
        std::string stem = ext.empty() ? name : asked.stem().string();
        const Bundle& bundle = Bundle::mainBundle();
        std::optional<std::filesystem::path> file;
        // With an extension, only a file with that extension is looked for.
        if (!ext.empty())
            file = bundle.pathForResource(stem, ext, "images");
        // Without an extension, svg is tried before png, and no more are tried once a file is
        // found. With both MenuIcon.svg and MenuIcon.png present, "MenuIcon" reads the SVG.
        for (const char* e : {"svg", "png"})
            if (!file && ext.empty())
                file = bundle.pathForResource(stem, e, "images");
        // A file that exists but fails to read falls through to the missing-image path.
        if (file)
            if (auto image = Image::fromFile(*file)) {
                std::lock_guard lock(cacheMutex);
                // emplace keeps an entry that is already there, so a name read by two threads at
                // once keeps the first image; each caller still gets the image it read.
                cache.emplace(name, image);
                return imageValue(image);
            }
        // Only failures reach here, and they are not cached: a missing name searches the bundle
        // again on every call. insert's second member is true only the first time, so each name is
        // logged once.
        static std::mutex mutex;
        static std::set<std::string> logged;
        std::lock_guard lock(mutex);
        if (logged.insert(name).second)
            Log::write("No image named \"" + name + "\" in the bundle");
        return Value();
    });
    // On a failed read the initializer answers nil and leaves the receiver without an image.
    cls.define("initWithContentsOfFile:", [](const Call& c) {
        auto image = Image::fromFile(textFrom(c.arg(0)));
        if (!image)
            return Value();
        c.selfAs<ImageObject>().image = image;
        return c.self;
    });
    // An image object with no picture answers the default Size.
    cls.define("size", [](const Call& c) {
        auto& x = c.selfAs<ImageObject>();
        return sizeValue(x.image ? x.image->size() : Size{});
    });
}

} // namespace

// A 16 by 16 SVG filled square, used as the sample value of image properties; each call parses it
// anew into a new image.
Value sampleImage()
{
    return imageValue(Image::fromSvgData(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16"/></svg>)"));
}

// NSView is looked up by name, so it must already be defined when this runs.
void registerMenuClasses()
{
    // Every class exists before any registration makes sample values of them.
    auto& rt = runtime::Runtime::instance();
    Class& object = rt.classNamed("NSObject");
    Class& item = rt.defineClass("NSMenuItem", &object);
    Class& menu = rt.defineClass("NSMenu", &object);
    Class& bar = rt.defineClass("NSStatusBar", &object);
    Class& statusItem = rt.defineClass("NSStatusItem", &object);
    Class& alert = rt.defineClass("NSAlert", &object);
    Class& cursor = rt.defineClass("NSCursor", &object);
    Class& image = rt.defineClass("NSImage", &object);
    // registerImage runs before the registrations that make image objects through sampleImage.
    registerImage(image);
    registerKeyMasks();
    registerMenuItem(item);
    registerMenu(menu);
    registerStatusBar(bar, statusItem);
    registerAlert(alert);
    registerCursor(cursor, rt.classNamed("NSView"));
}

} // namespace qw::platform

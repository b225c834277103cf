/*
 * Builds the script runtime's AppKit-style class tree: NSObject, then NSResponder with its view,
 * window, application and view-controller subclasses, plus value classes for colours, fonts,
 * events, screens and notifications. Each register function binds selectors to the matching C++
 * object through ClassRegistrar. Actions forward a call, and properties pair a getter selector
 * with a setter selector and carry a fixed sample value. Value classes wrap a plain C++ value in
 * an object (ColourObject, FontObject, EventObject, ScreenObject) and read it back through selfAs.
 * registerViewClasses defines each superclass before its subclasses and installs alloc/init on
 * NSObject, which every class inherits. A function-local list collects PropertyDescriptor entries
 * through addRegisteredProperty.
 */
#include <functional>
#include <mutex>

#include "platform/classes/ClassRegistrar.h"
#include "platform/classes/ClassRegistrations.h"
#include "platform/classes/PlatformValues.h"
#include "platform/classes/Registration.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/Application.h"
#include "platform/views/Layer.h"
#include "platform/views/Screen.h"
#include "platform/views/View.h"
#include "platform/views/ViewController.h"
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

// A function-local static, so the list exists on first use whatever the static initialisation
// order. registeredProperties and addRegisteredProperty both go through this one list.
std::vector<PropertyDescriptor>& properties()
{
    static std::vector<PropertyDescriptor> list;
    return list;
}

// Wraps the view's own shared pointer, so the Value shares ownership with the view's existing
// owners. Null answers nil.
Value viewValue(View* v) { return v ? Value(v->sharedFromThis()) : Value(); }

// Nil gives a null pointer. Any other value is taken as a View through as<View>.
View* viewFrom(const Value& v)
{
    if (v.isNil())
        return nullptr;
    return &v.as<View>();
}

// Same nil-to-null rule as viewFrom, but for any responder.
Responder* responderFrom(const Value& v)
{
    if (v.isNil())
        return nullptr;
    return &v.as<Responder>();
}

void registerResponder(Class& cls)
{
    ClassRegistrar<Responder> reg(cls);
    reg.action("acceptsFirstResponder", [](Responder& r, const Call&) { return Value(r.acceptsFirstResponder()); });
    reg.action("becomeFirstResponder", [](Responder& r, const Call&) { return Value(r.becomeFirstResponder()); });
    reg.action("resignFirstResponder", [](Responder& r, const Call&) { return Value(r.resignFirstResponder()); });
    // Answers nil when the chain ends at this responder.
    reg.action("nextResponder", [](Responder& r, const Call&) {
        Responder* n = r.nextResponder();
        return n ? Value(n->shared_from_this()) : Value();
    });
    reg.action("setNextResponder:", [](Responder& r, const Call& c) {
        Responder* n = responderFrom(c.arg(0));
        // The argument's shared pointer is cast to Responder, and nil clears the next responder.
        // The argument is answered back, as setters are.
        r.setNextResponder(n ? std::static_pointer_cast<Responder>(n->shared_from_this()) : nullptr);
        return c.arg(0);
    });
    // Event handlers by name pass the event on to the C++ handler (and so up the chain).
    struct Handler {
        const char* name;
        void (Responder::*fn)(const Event&);
    };
    // Each selector in this table becomes a one-argument method. The method unwraps the argument
    // as an EventObject and calls the matching member function on the receiver.
    for (Handler h : {Handler{"mouseDown:", &Responder::mouseDown}, Handler{"mouseUp:", &Responder::mouseUp},
                      Handler{"mouseDragged:", &Responder::mouseDragged}, Handler{"mouseMoved:", &Responder::mouseMoved},
                      Handler{"mouseEntered:", &Responder::mouseEntered}, Handler{"mouseExited:", &Responder::mouseExited},
                      Handler{"scrollWheel:", &Responder::scrollWheel}, Handler{"keyDown:", &Responder::keyDown},
                      Handler{"keyUp:", &Responder::keyUp}}) {
        // Only the member pointer is captured, by value, so each defined method keeps its own
        // handler after the loop moves on.
        auto fn = h.fn;
        cls.define(h.name, [fn](const Call& c) {
            c.expectArguments(1);
            (c.selfAs<Responder>().*fn)(c.arg(0).as<EventObject>().event);
            return Value();
        });
    }
}

void registerView(Class& cls)
{
    ClassRegistrar<View> reg(cls);
    reg.allocator();
    // Shared by initialize and initWithFrame:. It takes zero or one argument and sets the frame
    // only when one is given. It answers self so that alloc followed by an init yields the
    // configured view.
    auto init = [](const Call& c) {
        c.expectArguments(0, 1);
        if (c.args.size() == 1)
            c.selfAs<View>().setFrame(rectFrom(c.arg(0)));
        return c.self;
    };
    cls.define("initialize", init);
    cls.define("initWithFrame:", init);

    reg.property("frame", "setFrame:", rectValue({1, 2, 30, 40}), [](View& v) { return rectValue(v.frame()); },
                 [](View& v, const Value& x) { v.setFrame(rectFrom(x)); });
    reg.property("bounds", "setBounds:", rectValue({0, 5, 0, 0}), [](View& v) { return rectValue(v.bounds()); },
                 [](View& v, const Value& x) {
                       Rect r = rectFrom(x);
                       v.setBoundsOrigin(r.origin);
                       if (r.size.width > 0 || r.size.height > 0)
                           v.setFrameSize(r.size);
                   });
    // These three setters answer their argument, like the property setters.
    reg.action("setFrameOrigin:", [](View& v, const Call& c) { v.setFrameOrigin(pointFrom(c.arg(0))); return c.arg(0); });
    reg.action("setFrameSize:", [](View& v, const Call& c) { v.setFrameSize(sizeFrom(c.arg(0))); return c.arg(0); });
    reg.action("setBoundsOrigin:", [](View& v, const Call& c) { v.setBoundsOrigin(pointFrom(c.arg(0))); return c.arg(0); });
    reg.action("isFlipped", [](View& v, const Call&) { return Value(v.isFlipped()); });
    reg.property("isHidden", "setHidden:", Value(true), [](View& v) { return Value(v.isHidden()); },
                 [](View& v, const Value& x) { v.setHidden(x.truthy()); });
    reg.property("alphaValue", "setAlphaValue:", Value(0.25), [](View& v) { return Value(v.alphaValue()); },
                 [](View& v, const Value& x) { v.setAlphaValue(x.asFloat()); });
    reg.property("wantsLayer", "setWantsLayer:", Value(true), [](View& v) { return Value(v.wantsLayer()); },
                 [](View& v, const Value& x) { v.setWantsLayer(x.truthy()); });
    // The getter answers nil unless the view wants a layer and that layer has a colour. The setter
    // writes to the layer whether or not wantsLayer is set, and passes colourFrom's optional
    // result through unchanged.
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour(1, 0, 0)),
                 [](View& v) { return v.wantsLayer() && v.layer().backgroundColor() ? colourValue(*v.layer().backgroundColor()) : Value(); },
                 [](View& v, const Value& x) { v.layer().setBackgroundColor(colourFrom(x)); });
    // The corner radius and border width getters report 0.0 while wantsLayer is false, even after
    // a value has been set on the layer.
    reg.property("cornerRadius", "setCornerRadius:", Value(5.0),
                 [](View& v) { return Value(v.wantsLayer() ? v.layer().cornerRadius() : 0.0); },
                 [](View& v, const Value& x) { v.layer().setCornerRadius(x.asFloat()); });
    reg.property("borderWidth", "setBorderWidth:", Value(1.0),
                 [](View& v) { return Value(v.wantsLayer() ? v.layer().borderWidth() : 0.0); },
                 [](View& v, const Value& x) { v.layer().setBorderWidth(x.asFloat()); });
    // The getter answers nil without a layer. The setter replaces a value that colourFrom cannot
    // turn into a colour with the clear colour.
    reg.property("borderColor", "setBorderColor:", colourValue(Colour(0, 0, 0, 0.06)),
                 [](View& v) { return v.wantsLayer() ? colourValue(v.layer().borderColor()) : Value(); },
                 [](View& v, const Value& x) { v.layer().setBorderColor(colourFrom(x).value_or(Colour::clear())); });
    // The mask is stored as 32 unsigned bits, so the integer is narrowed by static_cast. The
    // getter widens it back to 64 bits.
    reg.property("autoresizingMask", "setAutoresizingMask:", Value(std::int64_t(18)),
                 [](View& v) { return Value(std::int64_t(v.autoresizingMask())); },
                 [](View& v, const Value& x) { v.setAutoresizingMask(static_cast<std::uint32_t>(x.asInteger())); });
    reg.property("autoresizesSubviews", "setAutoresizesSubviews:", Value(false),
                 [](View& v) { return Value(v.autoresizesSubviews()); },
                 [](View& v, const Value& x) { v.setAutoresizesSubviews(x.truthy()); });
    reg.property("translatesAutoresizingMaskIntoConstraints", "setTranslatesAutoresizingMaskIntoConstraints:",
                   Value(false), [](View& v) { return Value(v.translatesAutoresizingMaskIntoConstraints()); },
                 [](View& v, const Value& x) { v.setTranslatesAutoresizingMaskIntoConstraints(x.truthy()); });
    reg.property("needsDisplay", "setNeedsDisplay:", Value(true), [](View& v) { return Value(v.needsDisplay()); },
                 [](View& v, const Value& x) { v.setNeedsDisplay(x.truthy()); });
    reg.property("needsLayout", "setNeedsLayout:", Value(true), [](View& v) { return Value(v.needsLayout()); },
                 [](View& v, const Value& x) { v.setNeedsLayout(x.truthy()); });
    reg.property("needsUpdateConstraints", "setNeedsUpdateConstraints:", Value(true),
                 [](View& v) { return Value(v.needsUpdateConstraints()); },
                 [](View& v, const Value& x) { v.setNeedsUpdateConstraints(x.truthy()); });
    // Nil is stored as an empty string, and the getter returns that string, so nil goes in and
    // empty text comes out.
    reg.property("identifier", "setIdentifier:", Value("panel"), [](View& v) { return Value(v.identifier); },
                 [](View& v, const Value& x) { v.identifier = x.isNil() ? std::string() : x.asText(); });
    // The tag is narrowed to int when set.
    reg.property("tag", "setTag:", Value(std::int64_t(7)), [](View& v) { return Value(std::int64_t(v.tag)); },
                 [](View& v, const Value& x) { v.tag = static_cast<int>(x.asInteger()); });

    reg.action("superview", [](View& v, const Call&) { return viewValue(v.superview()); });
    reg.action("window", [](View& v, const Call&) { return v.window() ? Value(v.window()->sharedFromThis()) : Value(); });
    // Builds a new list on every call, so changing the returned list does not change the view's
    // subviews.
    reg.action("subviews", [](View& v, const Call&) {
        Value list = Value::list();
        for (auto& s : v.subviews())
            list.asList().push(Value(s));
        return list;
    });
    reg.action("addSubview:", [](View& v, const Call& c) {
        // The result is discarded: the call is made only to require that the argument is a View
        // before its shared pointer is taken.
        c.arg(0).as<View>();
        v.addSubview(c.arg(0).pointerAs<View>());
        return Value();
    });
    reg.action("viewWithTag:", [](View& v, const Call& c) { return viewValue(v.viewWithTag(static_cast<int>(c.arg(0).asInteger()))); });
    reg.action("removeFromSuperview", [](View& v, const Call&) { v.removeFromSuperview(); return Value(); });
    reg.action("replaceSubview:with:", [](View& v, const Call& c) {
        // The old subview is passed by reference and the replacement by shared pointer.
        v.replaceSubview(c.arg(0).as<View>(), c.arg(1).pointerAs<View>());
        return Value();
    });
    reg.action("isDescendantOf:", [](View& v, const Call& c) { return Value(v.isDescendantOf(c.arg(0).as<View>())); });
    reg.action("hitTest:", [](View& v, const Call& c) { return viewValue(v.hitTest(pointFrom(c.arg(0)))); });
    // A nil second argument passes a null view through viewFrom. The same holds for the other
    // three conversions.
    reg.action("convertPoint:fromView:", [](View& v, const Call& c) {
        return pointValue(v.convertPointFromView(pointFrom(c.arg(0)), viewFrom(c.arg(1))));
    });
    reg.action("convertPoint:toView:", [](View& v, const Call& c) {
        return pointValue(v.convertPointToView(pointFrom(c.arg(0)), viewFrom(c.arg(1))));
    });
    reg.action("convertRect:fromView:", [](View& v, const Call& c) {
        return rectValue(v.convertRectFromView(rectFrom(c.arg(0)), viewFrom(c.arg(1))));
    });
    reg.action("convertRect:toView:", [](View& v, const Call& c) {
        return rectValue(v.convertRectToView(rectFrom(c.arg(0)), viewFrom(c.arg(1))));
    });
    reg.action("visibleRect", [](View& v, const Call&) { return rectValue(v.visibleRect()); });
    reg.action("intrinsicContentSize", [](View& v, const Call&) { return sizeValue(v.intrinsicContentSize()); });
    reg.action("invalidateIntrinsicContentSize", [](View& v, const Call&) { v.invalidateIntrinsicContentSize(); return Value(); });
    reg.action("layoutSubtreeIfNeeded", [](View& v, const Call&) { v.layoutSubtreeIfNeeded(); return Value(); });
    reg.action("updateTrackingAreas", [](View& v, const Call&) { v.updateTrackingAreas(); return Value(); });
    reg.action("viewWillDraw", [](View& v, const Call&) { v.viewWillDraw(); return Value(); });
    reg.action("canBecomeKeyView", [](View& v, const Call&) { return Value(v.canBecomeKeyView()); });
    cls.setConstant("NoIntrinsicMetric", Value(View::NoIntrinsicMetric));
    auto& rt = runtime::Runtime::instance();
    // The autoresizing bits are also published as global runtime constants, widened to 64-bit
    // integers.
    const std::pair<const char*, View::Autoresizing> masks[] = {
        {"NSViewNotSizable", View::NotSizable},       {"NSViewMinXMargin", View::MinXMargin},
        {"NSViewWidthSizable", View::WidthSizable},   {"NSViewMaxXMargin", View::MaxXMargin},
        {"NSViewMinYMargin", View::MinYMargin},       {"NSViewHeightSizable", View::HeightSizable},
        {"NSViewMaxYMargin", View::MaxYMargin},
    };
    for (const auto& [name, bits] : masks)
        rt.setConstant(name, Value(static_cast<std::int64_t>(bits)));
}

void registerWindow(Class& cls)
{
    ClassRegistrar<Window> reg(cls);
    // Window has no default allocator here. Each Window is built with an empty Rect, which init or
    // setFrame: then replaces.
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<Window>(c, Rect{}); });
    // Does not check its argument count. The first argument sets the frame and the second sets the
    // style mask, while the backing and defer arguments of the four-part selector are accepted and
    // ignored.
    auto init = [](const Call& c) {
        if (c.args.size() >= 1)
            c.selfAs<Window>().setFrame(rectFrom(c.arg(0)));
        if (c.args.size() >= 2)
            c.selfAs<Window>().setStyleMask(static_cast<unsigned>(c.arg(1).asInteger()));
        return c.self;
    };
    cls.define("initialize", init);
    cls.define("initWithContentRect:styleMask:backing:defer:", init);
    reg.property("frame", "setFrame:", rectValue({0, 0, 300, 200}), [](Window& w) { return rectValue(w.frame()); },
                 [](Window& w, const Value& x) { w.setFrame(rectFrom(x)); });
    reg.property("title", "setTitle:", Value("Window"), [](Window& w) { return Value(w.title()); },
                 [](Window& w, const Value& x) { w.setTitle(textFrom(x)); });
    reg.action("screen", [](Window& w, const Call&) {
        auto index = w.screenIndex();
        // Answers nil when the window has no screen index. Otherwise it wraps a new ScreenObject
        // taken from Screen::screens() at that index on each call.
        return index ? Value(std::make_shared<ScreenObject>(Screen::screens()[*index])) : Value();
    });
    reg.action("setFrameAutosaveName:", [](Window& w, const Call& c) {
        c.expectArguments(1);
        return Value(w.setFrameAutosaveName(textFrom(c.arg(0))));
    });
    reg.action("frameAutosaveName", [](Window& w, const Call&) { return Value(w.frameAutosaveName()); });
    reg.action("setFrame:display:", [](Window& w, const Call& c) {
        // The second argument is passed by truthiness as the display flag.
        w.setFrame(rectFrom(c.arg(0)), c.arg(1).truthy());
        return Value();
    });
    reg.property("alphaValue", "setAlphaValue:", Value(0.5), [](Window& w) { return Value(w.alphaValue()); },
                 [](Window& w, const Value& x) { w.setAlphaValue(x.asFloat()); });
    reg.action("animateAlphaValue:duration:", [](Window& w, const Call& c) {
        w.animateAlphaValue(c.arg(0).asFloat(), c.arg(1).asFloat());
        return Value();
    });
    reg.property("level", "setLevel:", Value(std::int64_t(3)), [](Window& w) { return Value(std::int64_t(w.level())); },
                 [](Window& w, const Value& x) { w.setLevel(x.asInteger() >= 3 ? WindowLevel::Floating : WindowLevel::Normal); });
    reg.property("backgroundColor", "setBackgroundColor:", colourValue(Colour(1, 1, 1, 0.9)),
                 [](Window& w) { return colourValue(w.backgroundColor()); },
                 [](Window& w, const Value& x) { w.setBackgroundColor(colourFrom(x).value_or(Colour::clear())); });
    reg.property("isOpaque", "setOpaque:", Value(false), [](Window& w) { return Value(w.isOpaque()); },
                 [](Window& w, const Value& x) { w.setOpaque(x.truthy()); });
    reg.property("contentView", "setContentView:", Value(), [](Window& w) { return objectValue(w.contentView()); },
                 [](Window& w, const Value& x) { w.setContentView(x.pointerAs<View>()); });
    reg.action("isVisible", [](Window& w, const Call&) { return Value(w.isVisible()); });
    reg.action("orderFront:", [](Window& w, const Call&) { w.orderFront(); return Value(); });
    reg.action("orderOut:", [](Window& w, const Call&) { w.orderOut(); return Value(); });
    reg.action("makeKeyWindow", [](Window& w, const Call&) { w.makeKeyWindow(); return Value(); });
    reg.action("makeKeyAndOrderFront:", [](Window& w, const Call&) { w.makeKeyAndOrderFront(); return Value(); });
    reg.action("isKeyWindow", [](Window& w, const Call&) { return Value(w.isKeyWindow()); });
    reg.action("canBecomeKeyWindow", [](Window& w, const Call&) { return Value(w.canBecomeKeyWindow()); });
    reg.action("firstResponder", [](Window& w, const Call&) { return Value(w.firstResponder()->shared_from_this()); });
    // A nil argument passes a null responder through responderFrom, and the call answers
    // makeFirstResponder's result.
    reg.action("makeFirstResponder:", [](Window& w, const Call& c) { return Value(w.makeFirstResponder(responderFrom(c.arg(0)))); });
    reg.action("recalculateKeyViewLoop", [](Window& w, const Call&) { w.recalculateKeyViewLoop(); return Value(); });
    reg.action("selectNextKeyView:", [](Window& w, const Call&) { w.selectNextKeyView(); return Value(); });
    reg.action("selectPreviousKeyView:", [](Window& w, const Call&) { w.selectPreviousKeyView(); return Value(); });
    reg.action("display", [](Window& w, const Call&) { w.display(); return Value(); });
    reg.action("displayIfNeeded", [](Window& w, const Call&) { w.displayIfNeeded(); return Value(); });
    reg.action("sendEvent:", [](Window& w, const Call& c) { w.sendEvent(c.arg(0).as<EventObject>().event); return Value(); });
    cls.setConstant("NormalWindowLevel", Value(std::int64_t(WindowLevel::Normal)));
    cls.setConstant("FloatingWindowLevel", Value(std::int64_t(WindowLevel::Floating)));
    auto& rt = runtime::Runtime::instance();
    // The style mask bits and the backing store value are published as global runtime constants.
    const std::pair<const char*, std::int64_t> constants[] = {
        {"NSBorderlessWindowMask", Window::Borderless},
        {"NSTitledWindowMask", Window::Titled},
        {"NSClosableWindowMask", Window::Closable},
        {"NSMiniaturizableWindowMask", Window::Miniaturizable},
        {"NSResizableWindowMask", Window::Resizable},
        {"NSBackingStoreBuffered", 2},
    };
    for (const auto& [name, value] : constants)
        rt.setConstant(name, Value(value));
}

void registerApplication(Class& cls)
{
    ClassRegistrar<Application> reg(cls);
    // There is one application: making one answers it.
    cls.setAllocator([](Class&) -> std::shared_ptr<runtime::Object> { return Application::sharedPointer(); });
    // Answers the same shared application that the allocator returns, so alloc and
    // sharedApplication give one object.
    cls.defineClassMethod("sharedApplication", [](const Call&) { return Value(Application::sharedPointer()); });
    reg.property("delegate", "setDelegate:", Value(),
                 [](Application& a) { return objectValue(a.delegateObject()); },
                 [](Application& a, const Value& x) { a.setDelegateObject(x.isNil() ? nullptr : x.asObject().shared_from_this()); });
    reg.action("finishLaunching", [](Application& a, const Call&) { a.finishLaunching(); return Value(); });
    reg.action("isActive", [](Application& a, const Call&) { return Value(a.isActive()); });
    reg.action("isHidden", [](Application& a, const Call&) { return Value(a.isHidden()); });
    reg.action("activateIgnoringOtherApps:", [](Application& a, const Call& c) {
        // A missing argument counts as false.
        a.activateIgnoringOtherApps(c.args.size() > 0 && c.arg(0).truthy());
        return Value();
    });
    reg.action("hide:", [](Application& a, const Call&) { a.hide(); return Value(); });
    reg.action("unhide:", [](Application& a, const Call&) { a.unhide(); return Value(); });
    reg.action("terminate:", [](Application& a, const Call&) { a.terminate(); return Value(); });
    reg.action("sendEvent:", [](Application& a, const Call& c) { a.sendEvent(c.arg(0).as<EventObject>().event); return Value(); });
    reg.action("originalSendEvent:", [](Application& a, const Call& c) {
        a.originalSendEvent(c.arg(0).as<EventObject>().event);
        return Value();
    });
    reg.action("keyWindow", [](Application& a, const Call&) { return objectValue(a.keyWindow()); });
    reg.action("windows", [](Application& a, const Call&) {
        Value list = Value::list();
        // Windows are listed in orderedWindows order in a new list on each call.
        for (auto& w : a.orderedWindows())
            list.asList().push(Value(w));
        return list;
    });
    reg.action("sendAction:to:from:", [](Application& a, const Call& c) {
        c.expectArguments(3);
        const Value& name = c.arg(0);
        // The selector may arrive as a symbol or as text, and text is converted to a Symbol first.
        return Value(a.sendAction(name.isSymbol() ? name.asSymbol() : runtime::Symbol(name.asText()), c.arg(1), c.arg(2)));
    });
}

void registerViewController(Class& cls)
{
    ClassRegistrar<ViewController> reg(cls);
    reg.allocator();
    reg.property("view", "setView:", Value(), [](ViewController& vc) { return objectValue(vc.view()); },
                 [](ViewController& vc, const Value& x) { vc.setView(x.pointerAs<View>()); });
    reg.action("isViewLoaded", [](ViewController& vc, const Call&) { return Value(vc.isViewLoaded()); });
    reg.action("loadView", [](ViewController& vc, const Call&) { vc.loadView(); return Value(); });
    reg.action("viewDidLoad", [](ViewController& vc, const Call&) { vc.viewDidLoad(); return Value(); });
    reg.action("updateViewConstraints", [](ViewController& vc, const Call&) {
        vc.updateViewConstraints();
        return Value();
    });
}

// Adds class methods that build wrapped values and instance methods that read them back from the
// wrapper through selfAs.
void registerValues(Class& colour, Class& font, Class& event, Class& screen)
{
    // The device form goes through Colour::device, while the calibrated form constructs the Colour
    // directly from the four components.
    colour.defineClassMethod("colorWithDeviceRed:green:blue:alpha:", [](const Call& c) {
        c.expectArguments(4);
        return colourValue(Colour::device(c.arg(0).asFloat(), c.arg(1).asFloat(), c.arg(2).asFloat(), c.arg(3).asFloat()));
    });
    colour.defineClassMethod("colorWithCalibratedRed:green:blue:alpha:", [](const Call& c) {
        c.expectArguments(4);
        return colourValue(Colour(c.arg(0).asFloat(), c.arg(1).asFloat(), c.arg(2).asFloat(), c.arg(3).asFloat()));
    });
    colour.defineClassMethod("whiteColor", [](const Call&) { return colourValue(Colour::white()); });
    colour.defineClassMethod("blackColor", [](const Call&) { return colourValue(Colour::black()); });
    colour.defineClassMethod("clearColor", [](const Call&) { return colourValue(Colour::clear()); });
    colour.define("redComponent", [](const Call& c) { return Value(c.selfAs<ColourObject>().colour.red()); });
    colour.define("greenComponent", [](const Call& c) { return Value(c.selfAs<ColourObject>().colour.green()); });
    colour.define("blueComponent", [](const Call& c) { return Value(c.selfAs<ColourObject>().colour.blue()); });
    colour.define("alphaComponent", [](const Call& c) { return Value(c.selfAs<ColourObject>().colour.alpha()); });

    // A face name we do not know answers nil.
    font.defineClassMethod("fontWithName:size:", [](const Call& c) {
        c.expectArguments(2);
        // The name is read with asText rather than textFrom.
        auto f = Font::named(c.arg(0).asText(), c.arg(1).asFloat());
        return f ? fontValue(*f) : Value();
    });
    font.defineClassMethod("systemFontOfSize:", [](const Call& c) { return fontValue(Font::system(c.arg(0).asFloat())); });
    font.defineClassMethod("boldSystemFontOfSize:", [](const Call& c) { return fontValue(Font::boldSystem(c.arg(0).asFloat())); });
    font.define("pointSize", [](const Call& c) { return Value(c.selfAs<FontObject>().font.pointSize()); });
    font.define("familyName", [](const Call& c) { return Value(c.selfAs<FontObject>().font.family()); });

    event.define("characters", [](const Call& c) { return Value(c.selfAs<EventObject>().event.characters()); });
    event.define("charactersIgnoringModifiers", [](const Call& c) {
        return Value(c.selfAs<EventObject>().event.charactersIgnoringModifiers());
    });
    // The integer fields of an event are widened to 64 bits before they are wrapped.
    event.define("keyCode", [](const Call& c) { return Value(std::int64_t(c.selfAs<EventObject>().event.keyCode())); });
    event.define("modifierFlags", [](const Call& c) { return Value(std::int64_t(c.selfAs<EventObject>().event.modifierFlags())); });
    event.define("type", [](const Call& c) { return Value(std::int64_t(c.selfAs<EventObject>().event.type())); });
    event.define("locationInWindow", [](const Call& c) { return pointValue(c.selfAs<EventObject>().event.locationInWindow()); });
    event.define("clickCount", [](const Call& c) { return Value(std::int64_t(c.selfAs<EventObject>().event.clickCount())); });
    event.define("isARepeat", [](const Call& c) { return Value(c.selfAs<EventObject>().event.isARepeat()); });

    // Wraps each screen in a new ScreenObject on every call, so repeated calls answer distinct
    // objects for the same screen.
    screen.defineClassMethod("screens", [](const Call&) {
        Value list = Value::list();
        for (auto& s : Screen::screens())
            list.asList().push(Value(std::make_shared<ScreenObject>(s)));
        return list;
    });
    // mainScreen also makes a new wrapper on each call.
    screen.defineClassMethod("mainScreen", [](const Call&) { return Value(std::make_shared<ScreenObject>(Screen::mainScreen())); });
    screen.define("frame", [](const Call& c) { return rectValue(c.selfAs<ScreenObject>().screen.frame()); });
    screen.define("visibleFrame", [](const Call& c) { return rectValue(c.selfAs<ScreenObject>().screen.visibleFrame()); });
}

} // namespace

// Read-only access to the shared property list.
const std::vector<PropertyDescriptor>& registeredProperties() { return properties(); }

// Appends without checking, so a descriptor added twice appears twice.
void addRegisteredProperty(PropertyDescriptor property) { properties().push_back(std::move(property)); }

void registerViewClasses()
{
    auto& rt = runtime::Runtime::instance();
    // NSObject is defined here, and the URL classes look it up by name, so this function must run
    // before registerUrlLoadingClasses.
    Class& object = rt.defineClass("NSObject");
    Class& responder = rt.defineClass("NSResponder", &object);
    Class& view = rt.defineClass("NSView", &responder);
    Class& window = rt.defineClass("NSWindow", &responder);
    Class& application = rt.defineClass("NSApplication", &responder);
    Class& controller = rt.defineClass("NSViewController", &responder);
    Class& colour = rt.defineClass("NSColor", &object);
    Class& font = rt.defineClass("NSFont", &object);
    Class& event = rt.defineClass("NSEvent", &object);
    Class& screen = rt.defineClass("NSScreen", &object);
    Class& notification = rt.defineClass("NSNotification", &object);
    // Values of these classes are made while the controls register (samples); their
    // operations come with the menus.
    rt.defineClass("NSImage", &object);
    rt.defineClass("NSCursor", &object);
    // A notification's object and userInfo are stored Values and are answered as they are.
    notification.define("name", [](const Call& c) { return Value(c.selfAs<NotificationObject>().notification.name); });
    notification.define("object", [](const Call& c) { return c.selfAs<NotificationObject>().notification.object; });
    notification.define("userInfo", [](const Call& c) { return c.selfAs<NotificationObject>().notification.user_info; });
    // `alloc` makes a default instance that an `init…` operation then configures.
    object.defineClassMethod("alloc", [](const Call& c) { return c.selfAs<Class>().newInstance(); });
    // The default init answers the receiver unchanged. Subclasses define their own initialize or
    // init… methods to configure themselves.
    object.define("init", [](const Call& c) { return c.self; });
    registerResponder(responder);
    registerView(view);
    registerWindow(window);
    registerApplication(application);
    registerViewController(controller);
    // The value classes are registered last, after every class they need has been defined.
    registerValues(colour, font, event, screen);
}

} // namespace qw::platform

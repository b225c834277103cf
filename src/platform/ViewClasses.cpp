/*
 * Defines the platform classes in the runtime and attaches their operations. `registerViewClasses`
 * first creates every class under its superclass, then calls one register function per class. Each
 * of these installs an allocator, init operations, and methods that unwrap `self` as the matching
 * C++ type, forward the call, and wrap the result back into a `Value`. Every getter and setter
 * installed through `property` is also recorded with a sample value in a static list, read back
 * through `registeredProperties`. `platformClass` triggers `registerLibrary` on the first lookup
 * of a class that is not yet defined.
 */
#include <functional>
#include <mutex>

#include "platform/Application.h"
#include "platform/Layer.h"
#include "platform/PlatformClasses.h"
#include "platform/PlatformValues.h"
#include "platform/Registration.h"
#include "platform/Screen.h"
#include "platform/View.h"
#include "platform/ViewController.h"
#include "platform/Window.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

// A function-local static, so the list exists on first use whatever the order of static
// initialisation. It grows with each `property` call and each `addRegisteredProperty`, and nothing
// here clears it.
std::vector<PropertyDescriptor>& properties()
{
    static std::vector<PropertyDescriptor> list;
    return list;
}

// A getter and a setter under their platform names, with a sample value for the walk
// over every registered property.
template<typename T, typename Get, typename Set>
void property(Class& cls, const std::string& getter, const std::string& setter, Value sample, Get get, Set set)
{
    // The getter's result must be convertible to `Value`; the lambdas below already return `Value`
    // or a primitive.
    cls.define(getter, [get](const Call& c) { return Value(get(c.selfAs<T>())); });
    // The setter insists on exactly one argument and answers that argument, so an assignment
    // expression yields the value assigned.
    cls.define(setter, [set](const Call& c) {
        c.expectArguments(1);
        set(c.selfAs<T>(), c.arg(0));
        return c.arg(0);
    });
    // Each call appends, so registering the same class twice would record its properties twice.
    properties().push_back({cls.name(), getter, setter, std::move(sample)});
}

// Unlike `property`, this checks no argument count; each `fn` reads the arguments it needs from
// the call.
template<typename T, typename F>
void action(Class& cls, const std::string& name, F fn)
{
    cls.define(name, [fn](const Call& c) { return fn(c.selfAs<T>(), c); });
}

// A null pointer answers nil instead of a value wrapping null.
Value objectOrNil(const std::shared_ptr<runtime::Object>& o) { return o ? Value(o) : Value(); }

// Wraps a shared pointer from the view itself, so the value keeps the view alive.
Value viewValue(View* v) { return v ? Value(v->sharedFromThis()) : Value(); }

// Nil maps to a null view pointer, which the conversion operations below receive as is.
View* viewFrom(const Value& v)
{
    if (v.isNil())
        return nullptr;
    return &v.as<View>();
}

Responder* responderFrom(const Value& v)
{
    if (v.isNil())
        return nullptr;
    return &v.as<Responder>();
}

void registerResponder(Class& cls)
{
    action<Responder>(cls, "acceptsFirstResponder", [](Responder& r, const Call&) { return Value(r.acceptsFirstResponder()); });
    action<Responder>(cls, "becomeFirstResponder", [](Responder& r, const Call&) { return Value(r.becomeFirstResponder()); });
    action<Responder>(cls, "resignFirstResponder", [](Responder& r, const Call&) { return Value(r.resignFirstResponder()); });
    // Answers nil when there is no next responder.
    action<Responder>(cls, "nextResponder", [](Responder& r, const Call&) {
        Responder* n = r.nextResponder();
        return n ? Value(n->shared_from_this()) : Value();
    });
    action<Responder>(cls, "setNextResponder:", [](Responder& r, const Call& c) {
        Responder* n = responderFrom(c.arg(0));
        // `shared_from_this` gives a pointer to the base type, so it is cast back to `Responder`.
        // A nil argument sets no next responder.
        r.setNextResponder(n ? std::static_pointer_cast<Responder>(n->shared_from_this()) : nullptr);
        return c.arg(0);
    });
    // Event handlers by name pass the event on to the C++ handler (and so up the chain).
    struct Handler {
        const char* name;
        void (Responder::*fn)(const Event&);
    };
    // One method per entry; each unwraps its event argument and calls the matching member function
    // on `self`.
    for (Handler h : {Handler{"mouseDown:", &Responder::mouseDown}, Handler{"mouseUp:", &Responder::mouseUp},
                      Handler{"mouseDragged:", &Responder::mouseDragged}, Handler{"mouseMoved:", &Responder::mouseMoved},
                      Handler{"mouseEntered:", &Responder::mouseEntered}, Handler{"mouseExited:", &Responder::mouseExited},
                      Handler{"scrollWheel:", &Responder::scrollWheel}, Handler{"keyDown:", &Responder::keyDown},
                      Handler{"keyUp:", &Responder::keyUp}}) {
        // Copies the member pointer so the lambda captures it by value and does not refer to the
        // loop variable.
        auto fn = h.fn;
        cls.define(h.name, [fn](const Call& c) {
            // The argument must be an `EventObject`, and the method answers nil.
            c.expectArguments(1);
            (c.selfAs<Responder>().*fn)(c.arg(0).as<EventObject>().event);
            return Value();
        });
    }
}

void registerView(Class& cls)
{
    // Builds the view for the class being instantiated, so a subclass of NSView gets instances of
    // its own class.
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<View>(c); });
    // Accepts no argument or a frame. It is shared by `initialize` and `initWithFrame:` and
    // answers `self`.
    auto init = [](const Call& c) {
        c.expectArguments(0, 1);
        if (c.args.size() == 1)
            c.selfAs<View>().setFrame(rectFrom(c.arg(0)));
        return c.self;
    };
    cls.define("initialize", init);
    cls.define("initWithFrame:", init);

    property<View>(cls, "frame", "setFrame:", rectValue({1, 2, 30, 40}), [](View& v) { return rectValue(v.frame()); },
                   [](View& v, const Value& x) { v.setFrame(rectFrom(x)); });
    property<View>(cls, "bounds", "setBounds:", rectValue({0, 5, 0, 0}), [](View& v) { return rectValue(v.bounds()); },
                   [](View& v, const Value& x) {
                       // The origin is always applied, but the size only when either dimension is
                       // positive. The sample {0, 5, 0, 0} therefore only moves the bounds origin
                       // and leaves the frame size alone.
                       Rect r = rectFrom(x);
                       v.setBoundsOrigin(r.origin);
                       if (r.size.width > 0 || r.size.height > 0)
                           v.setFrameSize(r.size);
                   });
    action<View>(cls, "setFrameOrigin:", [](View& v, const Call& c) { v.setFrameOrigin(pointFrom(c.arg(0))); return c.arg(0); });
    action<View>(cls, "setFrameSize:", [](View& v, const Call& c) { v.setFrameSize(sizeFrom(c.arg(0))); return c.arg(0); });
    action<View>(cls, "setBoundsOrigin:", [](View& v, const Call& c) { v.setBoundsOrigin(pointFrom(c.arg(0))); return c.arg(0); });
    action<View>(cls, "isFlipped", [](View& v, const Call&) { return Value(v.isFlipped()); });
    property<View>(cls, "isHidden", "setHidden:", Value(true), [](View& v) { return Value(v.isHidden()); },
                   [](View& v, const Value& x) { v.setHidden(x.truthy()); });
    property<View>(cls, "alphaValue", "setAlphaValue:", Value(0.25), [](View& v) { return Value(v.alphaValue()); },
                   [](View& v, const Value& x) { v.setAlphaValue(x.asFloat()); });
    property<View>(cls, "wantsLayer", "setWantsLayer:", Value(true), [](View& v) { return Value(v.wantsLayer()); },
                   [](View& v, const Value& x) { v.setWantsLayer(x.truthy()); });
    property<View>(cls, "backgroundColor", "setBackgroundColor:", colourValue(Colour(1, 0, 0)),
                   [](View& v) { return v.wantsLayer() && v.layer().backgroundColor() ? colourValue(*v.layer().backgroundColor()) : Value(); },
                   [](View& v, const Value& x) { v.layer().setBackgroundColor(colourFrom(x)); });
    property<View>(cls, "cornerRadius", "setCornerRadius:", Value(5.0),
                   [](View& v) { return Value(v.wantsLayer() ? v.layer().cornerRadius() : 0.0); },
                   [](View& v, const Value& x) { v.layer().setCornerRadius(x.asFloat()); });
    property<View>(cls, "borderWidth", "setBorderWidth:", Value(1.0),
                   [](View& v) { return Value(v.wantsLayer() ? v.layer().borderWidth() : 0.0); },
                   [](View& v, const Value& x) { v.layer().setBorderWidth(x.asFloat()); });
    property<View>(cls, "borderColor", "setBorderColor:", colourValue(Colour(0, 0, 0, 0.06)),
                   [](View& v) { return v.wantsLayer() ? colourValue(v.layer().borderColor()) : Value(); },
                   [](View& v, const Value& x) { v.layer().setBorderColor(colourFrom(x).value_or(Colour::clear())); });
    property<View>(cls, "autoresizingMask", "setAutoresizingMask:", Value(std::int64_t(18)),
                   [](View& v) { return Value(std::int64_t(v.autoresizingMask())); },
                   [](View& v, const Value& x) { v.setAutoresizingMask(static_cast<std::uint32_t>(x.asInteger())); });
    property<View>(cls, "autoresizesSubviews", "setAutoresizesSubviews:", Value(false),
                   [](View& v) { return Value(v.autoresizesSubviews()); },
                   [](View& v, const Value& x) { v.setAutoresizesSubviews(x.truthy()); });
    property<View>(cls, "translatesAutoresizingMaskIntoConstraints", "setTranslatesAutoresizingMaskIntoConstraints:",
                   Value(false), [](View& v) { return Value(v.translatesAutoresizingMaskIntoConstraints()); },
                   [](View& v, const Value& x) { v.setTranslatesAutoresizingMaskIntoConstraints(x.truthy()); });
    property<View>(cls, "needsDisplay", "setNeedsDisplay:", Value(true), [](View& v) { return Value(v.needsDisplay()); },
                   [](View& v, const Value& x) { v.setNeedsDisplay(x.truthy()); });
    property<View>(cls, "needsLayout", "setNeedsLayout:", Value(true), [](View& v) { return Value(v.needsLayout()); },
                   [](View& v, const Value& x) { v.setNeedsLayout(x.truthy()); });
    property<View>(cls, "needsUpdateConstraints", "setNeedsUpdateConstraints:", Value(true),
                   [](View& v) { return Value(v.needsUpdateConstraints()); },
                   [](View& v, const Value& x) { v.setNeedsUpdateConstraints(x.truthy()); });
    property<View>(cls, "identifier", "setIdentifier:", Value("panel"), [](View& v) { return Value(v.identifier); },
                   [](View& v, const Value& x) { v.identifier = x.isNil() ? std::string() : x.asText(); });
    property<View>(cls, "tag", "setTag:", Value(std::int64_t(7)), [](View& v) { return Value(std::int64_t(v.tag)); },
                   [](View& v, const Value& x) { v.tag = static_cast<int>(x.asInteger()); });

    action<View>(cls, "superview", [](View& v, const Call&) { return viewValue(v.superview()); });
    action<View>(cls, "window", [](View& v, const Call&) { return v.window() ? Value(v.window()->sharedFromThis()) : Value(); });
    // A fresh list on each call; changing it does not touch the view's subviews.
    action<View>(cls, "subviews", [](View& v, const Call&) {
        Value list = Value::list();
        for (auto& s : v.subviews())
            list.asList().push(Value(s));
        return list;
    });
    action<View>(cls, "addSubview:", [](View& v, const Call& c) {
        // The result is discarded; the call only makes the argument go through the `View`
        // conversion before its pointer is taken.
        c.arg(0).as<View>();
        v.addSubview(c.arg(0).pointerAs<View>());
        return Value();
    });
    action<View>(cls, "removeFromSuperview", [](View& v, const Call&) { v.removeFromSuperview(); return Value(); });
    action<View>(cls, "replaceSubview:with:", [](View& v, const Call& c) {
        // The first argument is passed as a reference to the view to replace, the second as a
        // pointer to its replacement.
        v.replaceSubview(c.arg(0).as<View>(), c.arg(1).pointerAs<View>());
        return Value();
    });
    action<View>(cls, "isDescendantOf:", [](View& v, const Call& c) { return Value(v.isDescendantOf(c.arg(0).as<View>())); });
    action<View>(cls, "hitTest:", [](View& v, const Call& c) { return viewValue(v.hitTest(pointFrom(c.arg(0)))); });
    action<View>(cls, "convertPoint:fromView:", [](View& v, const Call& c) {
        return pointValue(v.convertPointFromView(pointFrom(c.arg(0)), viewFrom(c.arg(1))));
    });
    action<View>(cls, "convertPoint:toView:", [](View& v, const Call& c) {
        return pointValue(v.convertPointToView(pointFrom(c.arg(0)), viewFrom(c.arg(1))));
    });
    action<View>(cls, "convertRect:fromView:", [](View& v, const Call& c) {
        return rectValue(v.convertRectFromView(rectFrom(c.arg(0)), viewFrom(c.arg(1))));
    });
    action<View>(cls, "convertRect:toView:", [](View& v, const Call& c) {
        return rectValue(v.convertRectToView(rectFrom(c.arg(0)), viewFrom(c.arg(1))));
    });
    action<View>(cls, "visibleRect", [](View& v, const Call&) { return rectValue(v.visibleRect()); });
    action<View>(cls, "intrinsicContentSize", [](View& v, const Call&) { return sizeValue(v.intrinsicContentSize()); });
    action<View>(cls, "invalidateIntrinsicContentSize", [](View& v, const Call&) { v.invalidateIntrinsicContentSize(); return Value(); });
    action<View>(cls, "layoutSubtreeIfNeeded", [](View& v, const Call&) { v.layoutSubtreeIfNeeded(); return Value(); });
    action<View>(cls, "updateTrackingAreas", [](View& v, const Call&) { v.updateTrackingAreas(); return Value(); });
    action<View>(cls, "viewWillDraw", [](View& v, const Call&) { v.viewWillDraw(); return Value(); });
    action<View>(cls, "canBecomeKeyView", [](View& v, const Call&) { return Value(v.canBecomeKeyView()); });
    cls.setConstant("NoIntrinsicMetric", Value(View::NoIntrinsicMetric));
}

void registerWindow(Class& cls)
{
    // A new window starts with an empty rectangle until an init operation sets its frame.
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<Window>(c, Rect{}); });
    // Reads at most two arguments, the frame and the style mask, in that order. Any further
    // arguments, such as backing and defer, are not read, and no count is enforced.
    auto init = [](const Call& c) {
        if (c.args.size() >= 1)
            c.selfAs<Window>().setFrame(rectFrom(c.arg(0)));
        if (c.args.size() >= 2)
            c.selfAs<Window>().setStyleMask(static_cast<unsigned>(c.arg(1).asInteger()));
        return c.self;
    };
    cls.define("initialize", init);
    cls.define("initWithContentRect:styleMask:backing:defer:", init);
    property<Window>(cls, "frame", "setFrame:", rectValue({0, 0, 300, 200}), [](Window& w) { return rectValue(w.frame()); },
                     [](Window& w, const Value& x) { w.setFrame(rectFrom(x)); });
    action<Window>(cls, "setFrame:display:", [](Window& w, const Call& c) {
        // The second argument counts as its truthiness.
        w.setFrame(rectFrom(c.arg(0)), c.arg(1).truthy());
        return Value();
    });
    property<Window>(cls, "alphaValue", "setAlphaValue:", Value(0.5), [](Window& w) { return Value(w.alphaValue()); },
                     [](Window& w, const Value& x) { w.setAlphaValue(x.asFloat()); });
    action<Window>(cls, "animateAlphaValue:duration:", [](Window& w, const Call& c) {
        w.animateAlphaValue(c.arg(0).asFloat(), c.arg(1).asFloat());
        return Value();
    });
    property<Window>(cls, "level", "setLevel:", Value(std::int64_t(3)), [](Window& w) { return Value(std::int64_t(w.level())); },
                     [](Window& w, const Value& x) { w.setLevel(x.asInteger() >= 3 ? WindowLevel::Floating : WindowLevel::Normal); });
    property<Window>(cls, "backgroundColor", "setBackgroundColor:", colourValue(Colour(1, 1, 1, 0.9)),
                     [](Window& w) { return colourValue(w.backgroundColor()); },
                     [](Window& w, const Value& x) { w.setBackgroundColor(colourFrom(x).value_or(Colour::clear())); });
    property<Window>(cls, "isOpaque", "setOpaque:", Value(false), [](Window& w) { return Value(w.isOpaque()); },
                     [](Window& w, const Value& x) { w.setOpaque(x.truthy()); });
    property<Window>(cls, "contentView", "setContentView:", Value(), [](Window& w) { return objectOrNil(w.contentView()); },
                     [](Window& w, const Value& x) { w.setContentView(x.pointerAs<View>()); });
    action<Window>(cls, "isVisible", [](Window& w, const Call&) { return Value(w.isVisible()); });
    action<Window>(cls, "orderFront:", [](Window& w, const Call&) { w.orderFront(); return Value(); });
    action<Window>(cls, "orderOut:", [](Window& w, const Call&) { w.orderOut(); return Value(); });
    action<Window>(cls, "makeKeyWindow", [](Window& w, const Call&) { w.makeKeyWindow(); return Value(); });
    action<Window>(cls, "makeKeyAndOrderFront:", [](Window& w, const Call&) { w.makeKeyAndOrderFront(); return Value(); });
    action<Window>(cls, "isKeyWindow", [](Window& w, const Call&) { return Value(w.isKeyWindow()); });
    action<Window>(cls, "canBecomeKeyWindow", [](Window& w, const Call&) { return Value(w.canBecomeKeyWindow()); });
    action<Window>(cls, "firstResponder", [](Window& w, const Call&) { return Value(w.firstResponder()->shared_from_this()); });
    // A nil argument passes a null responder; the answer wraps what the window returns.
    action<Window>(cls, "makeFirstResponder:", [](Window& w, const Call& c) { return Value(w.makeFirstResponder(responderFrom(c.arg(0)))); });
    action<Window>(cls, "recalculateKeyViewLoop", [](Window& w, const Call&) { w.recalculateKeyViewLoop(); return Value(); });
    action<Window>(cls, "selectNextKeyView:", [](Window& w, const Call&) { w.selectNextKeyView(); return Value(); });
    action<Window>(cls, "selectPreviousKeyView:", [](Window& w, const Call&) { w.selectPreviousKeyView(); return Value(); });
    action<Window>(cls, "display", [](Window& w, const Call&) { w.display(); return Value(); });
    action<Window>(cls, "displayIfNeeded", [](Window& w, const Call&) { w.displayIfNeeded(); return Value(); });
    action<Window>(cls, "sendEvent:", [](Window& w, const Call& c) { w.sendEvent(c.arg(0).as<EventObject>().event); return Value(); });
    cls.setConstant("NormalWindowLevel", Value(std::int64_t(WindowLevel::Normal)));
    cls.setConstant("FloatingWindowLevel", Value(std::int64_t(WindowLevel::Floating)));
}

void registerApplication(Class& cls)
{
    // There is one application: making one answers it.
    cls.setAllocator([](Class&) -> std::shared_ptr<runtime::Object> { return Application::sharedPointer(); });
    // Answers the same shared instance that `alloc` yields through the allocator above.
    cls.defineClassMethod("sharedApplication", [](const Call&) { return Value(Application::sharedPointer()); });
    property<Application>(cls, "delegate", "setDelegate:", Value(),
                          [](Application& a) { return objectOrNil(a.delegateObject()); },
                          [](Application& a, const Value& x) { a.setDelegateObject(x.isNil() ? nullptr : x.asObject().shared_from_this()); });
    action<Application>(cls, "finishLaunching", [](Application& a, const Call&) { a.finishLaunching(); return Value(); });
    action<Application>(cls, "isActive", [](Application& a, const Call&) { return Value(a.isActive()); });
    action<Application>(cls, "isHidden", [](Application& a, const Call&) { return Value(a.isHidden()); });
    action<Application>(cls, "activateIgnoringOtherApps:", [](Application& a, const Call& c) {
        // A missing argument counts as false.
        a.activateIgnoringOtherApps(c.args.size() > 0 && c.arg(0).truthy());
        return Value();
    });
    action<Application>(cls, "hide:", [](Application& a, const Call&) { a.hide(); return Value(); });
    action<Application>(cls, "unhide:", [](Application& a, const Call&) { a.unhide(); return Value(); });
    action<Application>(cls, "terminate:", [](Application& a, const Call&) { a.terminate(); return Value(); });
    action<Application>(cls, "sendEvent:", [](Application& a, const Call& c) { a.sendEvent(c.arg(0).as<EventObject>().event); return Value(); });
    // A separate entry point from `sendEvent:`; it calls a different member function with the same
    // unwrapped event.
    action<Application>(cls, "originalSendEvent:", [](Application& a, const Call& c) {
        a.originalSendEvent(c.arg(0).as<EventObject>().event);
        return Value();
    });
    action<Application>(cls, "keyWindow", [](Application& a, const Call&) { return objectOrNil(a.keyWindow()); });
    // The list follows the order of `orderedWindows` and is rebuilt on each call.
    action<Application>(cls, "windows", [](Application& a, const Call&) {
        Value list = Value::list();
        for (auto& w : a.orderedWindows())
            list.asList().push(Value(w));
        return list;
    });
    action<Application>(cls, "sendAction:to:from:", [](Application& a, const Call& c) {
        c.expectArguments(3);
        const Value& name = c.arg(0);
        // Requires three arguments. The action name may be a symbol or text, and text is turned
        // into a symbol.
        return Value(a.sendAction(name.isSymbol() ? name.asSymbol() : runtime::Symbol(name.asText()), c.arg(1), c.arg(2)));
    });
}

void registerViewController(Class& cls)
{
    // Builds the controller for the class being instantiated, as the view allocator does.
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<ViewController>(c); });
    property<ViewController>(cls, "view", "setView:", Value(), [](ViewController& vc) { return objectOrNil(vc.view()); },
                             [](ViewController& vc, const Value& x) { vc.setView(x.pointerAs<View>()); });
    action<ViewController>(cls, "isViewLoaded", [](ViewController& vc, const Call&) { return Value(vc.isViewLoaded()); });
    action<ViewController>(cls, "loadView", [](ViewController& vc, const Call&) { vc.loadView(); return Value(); });
    action<ViewController>(cls, "viewDidLoad", [](ViewController& vc, const Call&) { vc.viewDidLoad(); return Value(); });
    action<ViewController>(cls, "updateViewConstraints", [](ViewController& vc, const Call&) {
        vc.updateViewConstraints();
        return Value();
    });
}

void registerValues(Class& colour, Class& font, Class& event, Class& screen)
{
    // Both colour constructors require four arguments, in the order red, green, blue, alpha.
    // Device colours go through `Colour::device`, while calibrated ones use the plain constructor.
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
        auto f = Font::named(c.arg(0).asText(), c.arg(1).asFloat());
        return f ? fontValue(*f) : Value();
    });
    // Neither system font method checks its argument count; each reads the first argument as the
    // size.
    font.defineClassMethod("systemFontOfSize:", [](const Call& c) { return fontValue(Font::system(c.arg(0).asFloat())); });
    font.defineClassMethod("boldSystemFontOfSize:", [](const Call& c) { return fontValue(Font::boldSystem(c.arg(0).asFloat())); });
    font.define("pointSize", [](const Call& c) { return Value(c.selfAs<FontObject>().font.pointSize()); });
    font.define("familyName", [](const Call& c) { return Value(c.selfAs<FontObject>().font.family()); });

    event.define("characters", [](const Call& c) { return Value(c.selfAs<EventObject>().event.characters()); });
    event.define("charactersIgnoringModifiers", [](const Call& c) {
        return Value(c.selfAs<EventObject>().event.charactersIgnoringModifiers());
    });
    // Key code, modifier flags, type and click count are widened to 64-bit integers.
    event.define("keyCode", [](const Call& c) { return Value(std::int64_t(c.selfAs<EventObject>().event.keyCode())); });
    event.define("modifierFlags", [](const Call& c) { return Value(std::int64_t(c.selfAs<EventObject>().event.modifierFlags())); });
    event.define("type", [](const Call& c) { return Value(std::int64_t(c.selfAs<EventObject>().event.type())); });
    event.define("locationInWindow", [](const Call& c) { return pointValue(c.selfAs<EventObject>().event.locationInWindow()); });
    event.define("clickCount", [](const Call& c) { return Value(std::int64_t(c.selfAs<EventObject>().event.clickCount())); });
    event.define("isARepeat", [](const Call& c) { return Value(c.selfAs<EventObject>().event.isARepeat()); });

    // Each call wraps every screen in a new `ScreenObject`, so two calls never share wrapper
    // objects.
    screen.defineClassMethod("screens", [](const Call&) {
        Value list = Value::list();
        for (auto& s : Screen::screens())
            list.asList().push(Value(std::make_shared<ScreenObject>(s)));
        return list;
    });
    // The main screen is also wrapped afresh on every call.
    screen.defineClassMethod("mainScreen", [](const Call&) { return Value(std::make_shared<ScreenObject>(Screen::mainScreen())); });
    screen.define("frame", [](const Call& c) { return rectValue(c.selfAs<ScreenObject>().screen.frame()); });
    screen.define("visibleFrame", [](const Call& c) { return rectValue(c.selfAs<ScreenObject>().screen.visibleFrame()); });
}

} // namespace

const std::vector<PropertyDescriptor>& registeredProperties() { return properties(); }

// Appends a descriptor that no getter or setter here has installed.
void addRegisteredProperty(PropertyDescriptor property) { properties().push_back(std::move(property)); }

runtime::Class& platformClass(std::string_view name)
{
    // Values made while the registration runs find their classes already defined.
    auto& rt = runtime::Runtime::instance();
    // A missing constant under the class name is taken to mean the library is not registered yet;
    // `classNamed` then looks the class up once `registerLibrary` has run.
    if (!rt.constant(name))
        registerLibrary();
    return rt.classNamed(name);
}

void registerViewClasses()
{
    auto& rt = runtime::Runtime::instance();
    // All classes are defined before any operation is attached, and each superclass before its
    // subclasses, so every `defineClass` call finds its parent already in place.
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
    // The accessors answer the notification's stored name, object and user info without converting
    // them.
    notification.define("name", [](const Call& c) { return Value(c.selfAs<NotificationObject>().notification.name); });
    notification.define("object", [](const Call& c) { return c.selfAs<NotificationObject>().notification.object; });
    notification.define("userInfo", [](const Call& c) { return c.selfAs<NotificationObject>().notification.user_info; });
    // `alloc` makes a default instance that an `init…` operation then configures.
    object.defineClassMethod("alloc", [](const Call& c) { return c.selfAs<Class>().newInstance(); });
    // The base `init` answers `self` unchanged; the argument-taking init operations defined per
    // class configure the instance.
    object.define("init", [](const Call& c) { return c.self; });
    registerResponder(responder);
    registerView(view);
    registerWindow(window);
    registerApplication(application);
    registerViewController(controller);
    registerValues(colour, font, event, screen);
}

} // namespace qw::platform

/*
 * Registers FloatController with the runtime and implements the hint-box calls that script code
 * reaches by name: create:, hide:, hideAll: and completeHides. A box is made by sending alloc and
 * initWithFrame: to the class named in m_boxClass, then wired to its parent view, this controller
 * and its edge before it draws and takes its text. m_floats and m_strs are parallel lists, one
 * entry per shown box at the same index. m_toHide holds boxes that stay on screen until the next
 * completeHides.
 */
#include "app/shell/FloatController.h"

#include <algorithm>

#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

// Answers null unless options is a dictionary, so the nil default from create: acts as an empty
// option set; keys are looked up as text values.
const Value* option(const Value& options, const char* key)
{
    if (!options.isDictionary())
        return nullptr;
    return options.asDictionary().find(Value(key));
}

// The box's text: its `string` reader.
std::string textOf(const Value& box)
{
    // hide uses this to rebuild m_strs from the boxes that remain, so the remembered text is what
    // each box reports now.
    return box.send(Symbol("string")).toText();
}

} // namespace

runtime::Class& FloatController::classObject()
{
    // The class is defined once, on the first call. The allocator makes FloatController objects so
    // that selfAs in the method bodies finds one.
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("FloatController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<FloatController>(k); });
        auto self = [](const Call& call) -> FloatController& { return call.selfAs<FloatController>(); };
        c.define("create:", [self](const Call& call) {
            // One to three arguments: a missing hideOthers counts as false and missing options as
            // nil.
            call.expectArguments(1, 3);
            return self(call).create(call.arg(0).toText(), call.args.size() > 1 && call.arg(1).truthy(),
                call.args.size() > 2 ? call.arg(2) : Value());
        });
        c.define("hide:", [self](const Call& call) { self(call).hide(call.arg(0)); return Value(); });
        c.define("hideAll:", [self](const Call& call) {
            // Without an argument the boxes are only queued for completeHides.
            self(call).hideAll(!call.args.empty() && call.arg(0).truthy());
            return Value();
        });
        c.define("completeHides", [self](const Call& call) { self(call).completeHides(); return Value(); });
        return c;
    }();
    return cls;
}

FloatController::FloatController(runtime::Class& cls) : platform::ViewController(cls) { }

std::shared_ptr<FloatController> FloatController::make(std::shared_ptr<platform::View> view, std::string boxClass)
{
    auto controller = std::make_shared<FloatController>(classObject());
    controller->m_view = std::move(view);
    controller->m_boxClass = std::move(boxClass);
    return controller;
}

Value FloatController::create(const std::string& text, bool hideOthers, const Value& options)
{
    // The duplicate check comes first, so a refused text such as a second "Save" makes no box and,
    // even with hideOthers, hides nothing.
    if (std::find(m_strs.begin(), m_strs.end(), text) != m_strs.end())
        return Value(false);
    // Not immediate: the old boxes move to m_toHide and stay visible until completeHides.
    if (hideOthers)
        hideAll(false);
    platform::Size size { 284, 100 };
    if (const Value* given = option(options, "size"))
        size = platform::sizeFrom(*given);
    auto& boxClass = runtime::Runtime::instance().classNamed(m_boxClass);
    // Every box starts at the fixed origin (1265, 590); only its size comes from the options.
    Value box = boxClass.self().send(Symbol("alloc")).send(Symbol("initWithFrame:"),
        { platform::rectValue({ { 1265, 590 }, size }) });
    const Value parent = platform::objectValue(m_view);
    // The box becomes a subview only if it is a platform View, but setParent: is sent in either
    // case.
    if (auto view = box.pointerAs<platform::View>())
        m_view->addSubview(view);
    box.send(Symbol("setParent:"), { parent });
    if (const Value* view = option(options, "view"))
        box.send(Symbol("setView:"), { *view });
    box.send(Symbol("setController:"), { self() });
    const Value* edge = option(options, "edge");
    box.send(Symbol("setEdge:"), { edge ? *edge : Value("right") });
    box.send(Symbol("draw"));
    // The text setter is chosen by what the box class answers.
    box.send(Symbol(box.respondsTo(Symbol("setString:")) ? "setString:" : "string="), { Value(text) });
    // With a "view" option the box shows that view, and the text is kept only for the duplicate
    // check.
    if (!option(options, "view"))
        box.send(Symbol("setContent:"), { Value(text) });
    // Both lists grow together, so index i of m_strs is the text of box i.
    m_strs.push_back(text);
    m_floats.push_back(box);
    return box;
}

void FloatController::hide(const Value& box)
{
    // One pass rebuilds both lists. Every entry identical to box is hidden and dropped; a value
    // that matches none leaves the lists as they were.
    std::vector<Value> floats;
    std::vector<std::string> strs;
    for (const Value& shown : m_floats) {
        if (shown.identical(box)) {
            shown.send(Symbol("hide"));
        } else {
            floats.push_back(shown);
            strs.push_back(textOf(shown));
        }
    }
    m_floats = std::move(floats);
    m_strs = std::move(strs);
}

void FloatController::hideAll(bool now)
{
    // The list is moved out before any hide is sent, so a callback into this controller meets an
    // empty list, not the one being looped over.
    auto floats = std::move(m_floats);
    m_floats.clear();
    m_strs.clear();
    for (const Value& box : floats) {
        if (now)
            box.send(Symbol("hide"));
        else
            m_toHide.push_back(box);
    }
    // Boxes waiting for a newer box's page go too: that box may never finish loading
    // (a switch drops it), and they would stay on the screen.
    if (now)
        completeHides();
}

void FloatController::completeHides()
{
    // Moved out before sending, so a box hidden here that calls completeHides again finds nothing
    // left and does not repeat the work.
    auto boxes = std::move(m_toHide);
    m_toHide.clear();
    for (const Value& box : boxes)
        box.send(Symbol("hide"));
}

} // namespace qw::app

/*
 * Registers the form row with the runtime and builds its content. layout() makes a box as the
 * root, holding a text view under the symbol label. The runtime methods setAlt, setLabel: and
 * addControl: reach that tree: the first through view(), the others through the layout's element
 * lookup.
 */
#include "app/controls/QWFormRow.h"

#include "app/controls/Palette.h"
#include "lib/layout/StyleCall.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Value;

runtime::Class& QWFormRow::classObject() { return runtime::Runtime::instance().classNamed("QWFormRow"); }

void QWFormRow::defineClass()
{
    auto& rt = runtime::Runtime::instance();
    // The class derives from Layout in the runtime, and its allocator makes every instance a
    // QWFormRow, so selfAs<QWFormRow> holds in the methods below.
    runtime::Class& cls = rt.defineClass("QWFormRow", &layout::Layout::classObject());
    cls.setAllocator([](runtime::Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<QWFormRow>(c); });
    defineStyle(cls, "label", &QWFormRow::label_style);
    cls.define("setAlt", [](const runtime::Call& c) {
        c.selfAs<QWFormRow>().setAlt();
        return Value();
    });
    cls.define("setLabel:", [](const runtime::Call& c) {
        c.expectArguments(1);
        c.selfAs<QWFormRow>().setLabel(platform::textFrom(c.arg(0)));
        return Value();
    });
    cls.define("addControl:", [](const runtime::Call& c) {
        c.expectArguments(2);
        return c.selfAs<QWFormRow>().addControl(c.arg(0), c.arg(1));
    });
}

void QWFormRow::layout()
{
    // The root has no id, so setAlt reaches it through view(). The label is found later by its
    // symbol, so setLabel: needs the element that layout() adds.
    root(runtime::Runtime::instance().classNamed("QWBox").self(), Value(), layout::StyleCall::block([this] {
             add(platform::platformClass("NSTextView").self(), Value::symbol("label"));
             s("fillColor", platform::colourValue(Palette::FormRow));
             s("opaque", true);
         }));
}

void QWFormRow::setAlt() { view().send("setFillColor:", {platform::colourValue(Palette::FormRowAlternate)}); }

void QWFormRow::setLabel(const std::string& text) { get(Value::symbol("label")).send("setString:", {Value(text)}); }

Value QWFormRow::addControl(const Value& element, const Value& id) { return add(element, id); }

} // namespace qw::app

/*
 * Implements the form-binding mixin for controller classes. Each class that includes it gets its
 * own binding list, kept in a process-wide map keyed by class and guarded by one mutex. `field`
 * appends FieldBindingMap objects to that list, and `bindings` finds the list by walking up the
 * controller's class chain. `field_at:` stamps a binding with the tag position + 1, and `bind`
 * then finds each tagged view under the controller's `view` and passes its text to the model's
 * writer for that attribute. The model lives in the controller's `@model` instance variable and
 * must be set before `bind`.
 */
#include "lib/model/InputHelpers.h"

#include "lib/model/Registration.h"
#include <map>
#include <mutex>

#include "lib/model/InclusionHook.h"
#include "lib/support/inflection/Inflector.h"
#include "platform/controls/TextField.h"
#include "platform/controls/TextView.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::model {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

// The instance variable that every accessor below reads or writes: `model`, `model:`, `model=`,
// `value_at:` and `bind`.
const Symbol model_variable("@model");

// Guards the map of binding lists. Each use of the map below takes this lock.
std::mutex lists_mutex;
std::map<const runtime::Class*, Value>& lists()
{
    static std::map<const runtime::Class*, Value> binding_lists;
    return binding_lists;
}

// Answers the binding at a zero-based position. A position outside the list raises the same
// NoMethodError as calling `tag=` on nil. With three bindings, position 2 answers the third
// binding and position 3 raises.
Value binding_at(const Value& controller, const Value& position)
{
    Value list = InputHelpers::bindings(controller);
    const std::int64_t index = position.asInteger();
    if (index < 0 || index >= static_cast<std::int64_t>(list.asList().size()))
        throw runtime::NoMethodError("undefined method `tag=' for nil:NilClass", Value::symbol("tag="));
    return list.asList()[static_cast<std::size_t>(index)];
}

// The first responder at or under the view, or nothing.
platform::View* first_responder_in(platform::View& view)
{
    // Depth-first: the view itself is checked before its subviews, and the first match in subview
    // order wins.
    platform::Window* window = view.window();
    if (window && window->firstResponder() == &view)
        return &view;
    for (const auto& subview : view.subviews()) {
        if (platform::View* found = first_responder_in(*subview))
            return found;
    }
    return nullptr;
}

}

// Registers the library, appends the mixin and gives this class a fresh, empty binding list.
// Including it again replaces any list the class already had with an empty one. `field` fails for
// classes that never passed through here.
void InputHelpers::include_into(runtime::Class& controller_class)
{
    registerLibrary();
    runtime::Runtime::instance().moduleNamed("ModelLayer::InputHelpers").appendFeatures(controller_class);
    {
        std::lock_guard lock(lists_mutex);
        lists()[&controller_class] = Value::list();
    }
    // `field` takes the attribute name and an optional options dictionary.
    controller_class.defineClassMethod("field", [](const Call& call) {
        call.expectArguments(1, 2);
        return field(call.self.as<runtime::Class>(), call.args[0], call.args.size() > 1 ? call.args[1] : Value());
    });
    // Answers only this exact class's own list, or nil. Unlike `bindings`, it does not look at
    // superclasses.
    controller_class.defineClassMethod("binding_data", [](const Call& call) {
        std::lock_guard lock(lists_mutex);
        auto found = lists().find(&call.self.as<runtime::Class>());
        return found == lists().end() ? Value() : found->second;
    });
}

// Answers the whole updated list, not the new binding.
Value InputHelpers::field(runtime::Class& controller_class, const Value& name, const Value& options)
{
    Value label = options.isDictionary() ? options.asDictionary().get(Value::symbol("label")) : Value();
    // Any false label, absent or given, falls back to the humanized name. That name must be text
    // or a symbol, otherwise the NoMethodError reads as though `humanize` were called on it.
    if (!label.truthy()) {
        if (!name.isText() && !name.isSymbol())
            throw runtime::NoMethodError("undefined method `humanize' for " + name.inspect(), Value::symbol("humanize"));
        label = Value(support::humanize(nameOrText(name)));
    }
    // The binding object is made before the lock is taken. When the class never included the
    // mixin, it is discarded and ArgumentError is raised.
    Value binding = runtime::Runtime::instance().classNamed("ModelLayer::InputHelpers::FieldBindingMap").newInstance(
        { Value::dictionary({ { Value::symbol("name"), name }, { Value::symbol("label"), label } }) });
    std::lock_guard lock(lists_mutex);
    auto found = lists().find(&controller_class);
    if (found == lists().end())
        throw runtime::ArgumentError(controller_class.name() + " does not include ModelLayer::InputHelpers");
    found->second.asList().push(binding);
    return found->second;
}

Value InputHelpers::bindings(const Value& controller)
{
    std::lock_guard lock(lists_mutex);
    // Walks from the controller's own class up through its superclasses, and the nearest class
    // with a list wins. A subclass that included the mixin itself uses its own list. One that did
    // not uses its parent's list.
    for (runtime::Class* c = &controller.classOf(); c; c = c->superclass()) {
        if (auto found = lists().find(c); found != lists().end())
            return found->second;
    }
    throw runtime::ArgumentError(controller.classOf().name() + " does not include ModelLayer::InputHelpers");
}

void InputHelpers::bind(const Value& controller)
{
    Value model = controller.asObject().instanceVariable(model_variable);
    // Any false `@model`, including one never set, raises ModelNotSetError.
    if (!model.truthy())
        runtime::Runtime::instance().raise(runtime::Runtime::instance().classNamed("ModelLayer::InputHelpers::ModelNotSetError"),
            "You must set the model before binding it.");
    Value view_value = controller.send("view");
    // `view` may answer something that is not a view. Then the pointer is null and every binding
    // is skipped.
    auto view = view_value.pointerAs<platform::View>();
    const Value list = bindings(controller);
    for (const Value& binding : list.asList()) {
        Value tag = binding.send("tag");
        // A binding gets an integer tag only from `field_at:`, so bindings never passed through it
        // are skipped.
        if (!view || !tag.isInteger())
            continue;
        // When no view has the tag, `found` is null. Both casts then fail and nothing is written.
        platform::View* found = view->viewWithTag(static_cast<int>(tag.asInteger()));
        std::optional<std::string> text;
        if (auto* field = dynamic_cast<platform::TextField*>(found))
            text = field->stringValue();
        else if (auto* area = dynamic_cast<platform::TextView*>(found))
            text = area->string();
        // Only text fields and text views give text. For a binding named `title`, the text goes to
        // the model's `title=`.
        if (text)
            model.send(Symbol(nameOrText(binding.send("name")) + "="), { Value(*text) });
    }
}

void InputHelpers::register_module()
{
    auto& rt = runtime::Runtime::instance();
    auto& helpers = rt.defineModule("ModelLayer::InputHelpers");
    run_on_include(helpers, include_into);
    // ModelNotSetError is a RuntimeError, so handlers for RuntimeError also catch it.
    rt.defineClass("ModelLayer::InputHelpers::ModelNotSetError", &rt.classNamed("RuntimeError"));
    auto& binding = rt.defineClass("ModelLayer::InputHelpers::FieldBindingMap");
    // A missing or non-dictionary options argument leaves both `@name` and `@label` nil.
    binding.define("initialize", [](const Call& call) {
        Value options = call.args.empty() ? Value::dictionary() : call.args[0];
        auto& self = call.self.asObject();
        self.setInstanceVariable(Symbol("@name"), options.isDictionary() ? options.asDictionary().get(Value::symbol("name")) : Value());
        self.setInstanceVariable(Symbol("@label"), options.isDictionary() ? options.asDictionary().get(Value::symbol("label")) : Value());
        return Value();
    });
    // Defines a reader and a writer for each of `@name`, `@label` and `@tag`. Each writer answers
    // the value given.
    for (const char* name : { "name", "label", "tag" }) {
        Symbol variable(std::string("@") + name);
        binding.define(name, [variable](const Call& call) { return call.self.asObject().instanceVariable(variable); });
        binding.define(std::string(name) + "=", [variable](const Call& call) {
            call.self.asObject().setInstanceVariable(variable, call.arg(0));
            return call.args[0];
        });
    }

    helpers.define("model", [](const Call& call) { return call.self.asObject().instanceVariable(model_variable); });
    // Both spellings store the model in the same instance variable.
    for (const char* name : { "model:", "model=" }) {
        helpers.define(name, [](const Call& call) {
            call.self.asObject().setInstanceVariable(model_variable, call.arg(0));
            return call.args[0];
        });
    }
    helpers.define("field_count", [](const Call& call) { return Value(static_cast<std::int64_t>(bindings(call.self).asList().size())); });
    // Tags are one-based: the binding at position 0 gets tag 1. This is how `bind` finds its view,
    // so `field_at:` must run for a binding before `bind` can see it.
    helpers.define("field_at:", [](const Call& call) {
        Value binding = binding_at(call.self, call.arg(0));
        binding.send("tag=", { Value(call.args[0].asInteger() + 1) });
        return binding;
    });
    // The argument is a binding, not a position. The answer is the model's value for that
    // binding's attribute name.
    helpers.define("value_at:", [](const Call& call) {
        Value model = call.self.asObject().instanceVariable(model_variable);
        return model.send(Symbol(nameOrText(call.arg(0).send("name"))));
    });
    // Passes each binding to the block in declaration order and answers the list.
    helpers.define("fields", [](const Call& call) {
        Value block = call.block;
        const Value list = bindings(call.self);
        for (const Value& binding : list.asList())
            block.call({ binding });
        return list;
    });
    helpers.define("bind", [](const Call& call) {
        bind(call.self);
        return Value();
    });
    helpers.define("textFieldShouldReturn:", [](const Call& call) {
        auto view = call.arg(0).pointerAs<platform::View>();
        // When the view is its window's first responder, the window drops its first responder and
        // that result is answered. Otherwise the view is asked to resign. A non-view argument
        // answers false.
        if (view && view->window() && view->window()->firstResponder() == view.get())
            return Value(view->window()->makeFirstResponder(nullptr));
        return Value(view ? view->resignFirstResponder() : false);
    });
    helpers.define("find_first_responder:", [](const Call& call) {
        auto view = call.arg(0).pointerAs<platform::View>();
        platform::View* found = view ? first_responder_in(*view) : nullptr;
        // Answers false, not nil, when nothing under the view is first responder or the argument
        // is not a view.
        return found ? Value(found->sharedFromThis()) : Value(false);
    });
}

} // namespace qw::model

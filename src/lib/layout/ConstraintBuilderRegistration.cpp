/*
 * Binds the constraint classes to the runtime. Each `define` wraps a C++ member in a lambda that
 * checks the argument count, unpacks Values from the Call and converts results back: a null view
 * becomes nil, and a platform constraint vector becomes a runtime list. Aliases and reader/writer
 * pairs come from small tables of names and member pointers, so each group shares one lambda body.
 * registerConstraintBuilder does the whole setup at most once per process and installs allocators,
 * so `new` makes objects with nil fields that `initialize` then fills.
 */
#include "lib/layout/ConstraintBuilderRegistration.h"

#include <tuple>

#include "lib/layout/CompoundConstraint.h"
#include "lib/layout/ConstraintsTarget.h"
#include "lib/layout/PointConstraint.h"
#include "lib/layout/SizeConstraint.h"
#include "platform/classes/Registration.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Call;

namespace {

// Every method below is defined on a constraint class, so the receiver is taken as a Constraint;
// the compound classes reach their overrides through its virtual members.
Constraint& self(const Call& call) { return call.selfAs<Constraint>(); }
// Answers nil for an index past the given arguments, which the optional parameters below read as
// "not given".
Value arg(const Call& call, std::size_t i) { return i < call.args.size() ? call.args[i] : Value(); }

// Turns nil into a null pointer; any other value must be a View.
std::shared_ptr<platform::View> viewArgument(const Value& value)
{
    if (value.isNil())
        return nullptr;
    value.as<platform::View>();  // TypeError for anything else
    return value.pointerAs<platform::View>();
}

// Builds a new runtime list in the vector's order; an empty vector, as from an unresolved
// constraint, gives an empty list.
Value platformList(const Constraint::PlatformConstraints& constraints)
{
    Value list = Value::list();
    for (const auto& constraint : constraints)
        list.asList().push(Value(constraint));
    return list;
}

// Runs each name through the same lookup used at resolution, so the table values always match what
// resolution would produce. If a lookup throws for a listed name, registration throws.
void defineTables(runtime::Class& cls)
{
    auto table = [](std::initializer_list<const char*> names, Value (*lookup)(const Value&)) {
        Value dictionary = Value::dictionary();
        for (const char* name : names)
            dictionary.asDictionary().set(Value::symbol(name), lookup(Value::symbol(name)));
        return dictionary;
    };
    cls.setConstant("Priorities", table({"required", "high", "medium", "low"}, &Constraint::priorityLookup));
    cls.setConstant("Relationships", table({"equal", "lte", "gte"}, &Constraint::relationshipLookup));
    cls.setConstant("Attributes", table({"none", "left", "right", "top", "bottom", "leading", "trailing", "width",
                                         "height", "center_x", "center_y", "baseline"},
                                        &Constraint::attributeLookup));
}

void defineClassLevel(runtime::Class& cls)
{
    // Arguments are (layout, view, item); a null view answer becomes nil.
    cls.defineClassMethod("view_lookup", [](const Call& call) {
        call.expectArguments(3);
        auto view = Constraint::viewLookup(call.arg(0), viewArgument(call.arg(1)), call.arg(2));
        return view ? Value(view) : Value();
    });
    using Lookup = Value (*)(const Value&);
    // Each entry is a one-argument static lookup; the loop below gives each its own class method.
    const std::pair<const char*, Lookup> lookups[] = {
        {"attribute_lookup", &Constraint::attributeLookup},
        {"relationship_lookup", &Constraint::relationshipLookup},
        {"priority_lookup", &Constraint::priorityLookup},
        {"attribute_reverse", &Constraint::attributeReverse},
        {"relationship_reverse", &Constraint::relationshipReverse},
        {"orientation_lookup", &Constraint::orientationLookup},
        {"axis_lookup", &Constraint::axisLookup},
    };
    // The lambda captures the function pointer by value, because the loop variable ends with each
    // iteration.
    for (auto [name, lookup] : lookups)
        cls.defineClassMethod(name, [lookup](const Call& call) {
            call.expectArguments(1);
            return lookup(call.arg(0));
        });
    // `calculate?` is true only for text; `constant?` is true for numbers, dictionaries and lists.
    cls.defineClassMethod("calculate?", [](const Call& call) {
        call.expectArguments(1);
        return Value(Constraint::calculate(call.arg(0)));
    });
    cls.defineClassMethod("constant?", [](const Call& call) {
        call.expectArguments(1);
        return Value(Constraint::isConstant(call.arg(0)));
    });
}

void defineFields(runtime::Class& cls)
{
    // With two arguments they are (target, relationship) and the attribute stays nil; with three
    // they are (target, attribute, relationship). For example, `new(view, :equal)` leaves the
    // attribute nil.
    cls.define("initialize", [](const Call& call) {
        call.expectArguments(2, 3);
        if (call.args.size() == 2)
            self(call).initialize(call.arg(0), Value(), call.arg(1));
        else
            self(call).initialize(call.arg(0), call.arg(1), call.arg(2));
        return Value();
    });
    using Reader = const Value& (Constraint::*)() const;
    using Writer = void (Constraint::*)(Value);
    // Calling through these member pointers still dispatches to a subclass override of the virtual
    // setters, so `attribute=` on a compound constraint runs its own setAttribute.
    const std::tuple<const char*, const char*, Reader, Writer> accessors[] = {
        {"target", "target=", &Constraint::target, &Constraint::setTarget},
        {"attribute", "attribute=", &Constraint::attribute, &Constraint::setAttribute},
        {"relationship", "relationship=", &Constraint::relationship, &Constraint::setRelationship},
        {"relative_to", "relative_to=", &Constraint::relativeTo, &Constraint::setRelativeTo},
        {"attribute2", "attribute2=", &Constraint::attribute2, &Constraint::setAttribute2},
        {"multiplier", "multiplier=", &Constraint::multiplier, &Constraint::setMultiplier},
        {"constant", "constant=", &Constraint::constant, &Constraint::setConstant},
    };
    for (auto [reader, writer, get, set] : accessors) {
        cls.define(reader, [get](const Call& call) { return (self(call).*get)(); });
        // A writer answers its argument, not the receiver, as an assignment does.
        cls.define(writer, [set](const Call& call) {
            call.expectArguments(1);
            (self(call).*set)(call.arg(0));
            return call.arg(0);
        });
    }
    cls.define("priority=", [](const Call& call) {
        call.expectArguments(1);
        self(call).setPriority(call.arg(0));
        return call.arg(0);
    });
    // With an argument it sets the priority and answers the receiver for chaining. With none, or
    // nil, it reads, so `priority(nil)` cannot clear the field; only `priority=` can.
    cls.define("priority", [](const Call& call) {
        call.expectArguments(0, 1);
        if (arg(call, 0).isNil())
            return self(call).priority();
        self(call).setPriority(call.arg(0));
        return call.self;
    });
    cls.define("identifier=", [](const Call& call) {
        call.expectArguments(1);
        self(call).setIdentifier(call.arg(0));
        return call.arg(0);
    });
    // Both names share the read-or-set form of `priority`.
    for (const char* name : {"identifier", "identified_by"})
        cls.define(name, [](const Call& call) {
            call.expectArguments(0, 1);
            if (arg(call, 0).isNil())
                return self(call).identifier();
            self(call).setIdentifier(call.arg(0));
            return call.self;
        });
}

void defineOperations(runtime::Class& cls)
{
    using Setter = Constraint& (Constraint::*)(const Value&, const Value&);
    // Every alias gets its own lambda bound to the same member; `of` shares the (value, second
    // attribute) signature.
    const std::pair<std::vector<const char*>, Setter> setters[] = {
        {{"equals", "is_equal_to", "equal_to"}, &Constraint::equals},
        {{"lte", "is_at_most", "at_most"}, &Constraint::lte},
        {{"gte", "is_at_least", "at_least"}, &Constraint::gte},
        {{"of"}, &Constraint::of},
    };
    for (const auto& [names, setter] : setters)
        for (const char* name : names)
            cls.define(name, [setter](const Call& call) {
                // A missing second attribute arrives as nil, and the receiver is answered so calls
                // chain, e.g. `equals(:superview, :height).times(0.5)`.
                call.expectArguments(1, 2);
                (self(call).*setter)(call.arg(0), arg(call, 1));
                return call.self;
            });
    cls.define("is", [](const Call& call) {
        call.expectArguments(0, 1);
        self(call).is(arg(call, 0));
        return call.self;
    });
    // Answers what compareEqual answers: after `is` the constraint, otherwise a boolean. `>=` and
    // `<=` always answer the receiver because they either set the relationship or throw.
    cls.define("==", [](const Call& call) {
        call.expectArguments(1);
        return self(call).compareEqual(call.arg(0));
    });
    cls.define(">=", [](const Call& call) {
        call.expectArguments(1);
        self(call).compareAtLeast(call.arg(0));
        return call.self;
    });
    cls.define("<=", [](const Call& call) {
        call.expectArguments(1);
        self(call).compareAtMost(call.arg(0));
        return call.self;
    });
    using Arithmetic = Constraint& (Constraint::*)(const Value&);
    const std::pair<const char*, Arithmetic> arithmetic[] = {
        {"times", &Constraint::times},
        {"divided_by", &Constraint::dividedBy},
        {"plus", &Constraint::plus},
        {"minus", &Constraint::minus},
    };
    // Each arithmetic operation answers the receiver, so several can follow one another.
    for (auto [name, operation] : arithmetic)
        cls.define(name, [operation](const Call& call) {
            call.expectArguments(1);
            (self(call).*operation)(call.arg(0));
            return call.self;
        });
    cls.define("update_constraint", [](const Call& call) {
        call.expectArguments(0);
        // Answers the constant once resolved, nil before.
        return self(call).updateConstraint();
    });
    // Arguments are (layout, view). A fresh list is built on each call, though the platform
    // constraints inside are made only once.
    cls.define("resolve_all", [](const Call& call) {
        call.expectArguments(2);
        return platformList(self(call).resolveAll(call.arg(0), viewArgument(call.arg(1))));
    });
}

void registerConstraintsTarget()
{
    runtime::Class& cls = ConstraintsTarget::classObject();
    // The allocator gives the target a null view; `initialize` sets the real one.
    cls.setAllocator([](runtime::Class& c) -> std::shared_ptr<runtime::Object> {
        return std::make_shared<ConstraintsTarget>(c, nullptr);
    });
    cls.define("initialize", [](const Call& call) {
        call.expectArguments(1);
        call.selfAs<ConstraintsTarget>().initialize(viewArgument(call.arg(0)));
        return Value();
    });
    cls.define("view", [](const Call& call) {
        const auto& view = call.selfAs<ConstraintsTarget>().view();
        return view ? Value(view) : Value();
    });
    cls.define("constraints", [](const Call& call) {
        Value list = Value::list();
        for (const auto& constraint : call.selfAs<ConstraintsTarget>().constraints())
            list.asList().push(Value(constraint));
        return list;
    });
    // The whole list is checked before anything is added, so a non-constraint element raises
    // TypeError with none of the earlier ones added.
    cls.define("add_constraints", [](const Call& call) {
        call.expectArguments(1);
        std::vector<std::shared_ptr<Constraint>> constraints;
        for (const Value& item : call.arg(0).asList()) {
            item.as<Constraint>();  // TypeError for anything else
            constraints.push_back(item.pointerAs<Constraint>());
        }
        call.selfAs<ConstraintsTarget>().add_constraints(constraints);
        return call.self;
    });
    cls.define("==", [](const Call& call) {
        call.expectArguments(1);
        const Value& other = call.arg(0);
        // False for any non-object value; objects are compared by ConstraintsTarget::equals.
        return Value(other.isObject() && call.selfAs<ConstraintsTarget>().equals(other.asObject()));
    });
    cls.define("apply_all_constraints", [](const Call& call) {
        call.expectArguments(2);
        // Arguments are (layout, view), as for `resolve_all`.
        return platformList(call.selfAs<ConstraintsTarget>().apply_all_constraints(call.arg(0), viewArgument(call.arg(1))));
    });
}

} // namespace

void registerConstraintBuilder()
{
    // The function-local static runs this block once, and later calls do nothing. If a step
    // throws, the static stays uninitialized and the next call runs the whole block again.
    static const bool registered = [] {
        platform::registerLibrary();
        runtime::Class& constraint = Constraint::classObject();
        defineTables(constraint);
        defineClassLevel(constraint);
        defineFields(constraint);
        defineOperations(constraint);
        // A plain constraint starts with a nil relationship ("none chosen yet"). The compound,
        // size and point allocators below start at `equal` instead.
        constraint.setAllocator([](runtime::Class& c) -> std::shared_ptr<runtime::Object> {
            return std::make_shared<Constraint>(c, Value(), Value(), Value());
        });
        CompoundConstraint::classObject().setAllocator([](runtime::Class& c) -> std::shared_ptr<runtime::Object> {
            return std::make_shared<CompoundConstraint>(c, Value(), Value(), Value::symbol("equal"));
        });
        SizeConstraint::classObject().setAllocator([](runtime::Class& c) -> std::shared_ptr<runtime::Object> {
            return std::make_shared<SizeConstraint>(c, Value(), Value(), Value::symbol("equal"));
        });
        PointConstraint::classObject().setAllocator([](runtime::Class& c) -> std::shared_ptr<runtime::Object> {
            return std::make_shared<PointConstraint>(c, Value(), Value(), Value::symbol("equal"));
        });
        // The compound constructors take (target, attribute = nil, relationship = equal).
        CompoundConstraint::classObject().define("initialize", [](const Call& call) {
            // This replaces the inherited form. Here a second argument is the attribute, not the
            // relationship, so `new(view, :size)` gets relationship `equal`.
            call.expectArguments(1, 3);
            self(call).initialize(call.arg(0), arg(call, 1),
                                  call.args.size() == 3 ? call.arg(2) : Value::symbol("equal"));
            return Value();
        });
        // The target class is registered inside the same once-only block.
        registerConstraintsTarget();
        return true;
    }();
    (void)registered;
}

} // namespace qw::layout

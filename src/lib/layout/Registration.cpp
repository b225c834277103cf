/*
 * Binds the layout library's C++ classes and modules to the scripting runtime. Each register
 * function defines methods by name as lambdas: they check the argument count, unwrap the receiver
 * and forward to a C++ member. Missing optional results become nil, and geometry results become
 * runtime values. Aliases share one member through tables of member pointers, each captured by
 * value in its own lambda. registerLibrary runs every registration once and records which element
 * class each helpers layout serves.
 */
#include "lib/layout/Registration.h"

#include "lib/conveniences/Registration.h"
#include "lib/layout/BaseLayout.h"
#include "lib/layout/Calculator.h"
#include "lib/layout/ConstraintBuilderRegistration.h"
#include "lib/layout/ConstraintLanguage.h"
#include "lib/layout/ConstraintsHelpers.h"
#include "lib/layout/ConstraintsTarget.h"
#include "lib/layout/DeprecatedLayoutNames.h"
#include "lib/layout/ElementMetadata.h"
#include "lib/layout/LayoutError.h"
#include "lib/layout/MenuRegistration.h"
#include "lib/layout/NSViewHelpers.h"
#include "lib/layout/Parent.h"
#include "lib/layout/RegistrationSupport.h"
#include "lib/layout/PointConstraint.h"
#include "lib/layout/SizeConstraint.h"
#include "lib/layout/StyleNames.h"
#include "lib/layout/TableAndLayerRegistration.h"
#include "lib/layout/ViewCalculator.h"
#include "lib/layout/ViewTree.h"
#include "lib/layout/WindowRegistration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::layout {

using runtime::Call;
using runtime::Class;
using runtime::Symbol;

// The protected readers that layouts reach by name.
struct RegistrationAccess {
    static const Value& presetRoot(const BaseLayout& layout) { return layout.presetRoot(); }
    static Value buildView(TreeLayout& layout) { return layout.buildView(); }
};

namespace {

// Both unwrap the receiver of a call as the layout type its method was defined on.
BaseLayout& layoutOf(const Call& call) { return call.selfAs<BaseLayout>(); }
TreeLayout& treeOf(const Call& call) { return call.selfAs<TreeLayout>(); }

Class& classArgument(const Value& value) { return value.as<Class>(); }

// Copies the items in order into a new runtime list; no items gives an empty list.
Value listOf(const std::vector<Value>& items)
{
    Value list = Value::list();
    for (const Value& item : items)
        list.asList().push(item);
    return list;
}

Value formValue(const std::optional<std::string>& name, const Arguments& args)
{
    // Without a name the answer is [nil, nil]. Otherwise it is [name, [args…]], so "frame" with
    // (10) gives ["frame", [10]].
    if (!name)
        return Value::list({Value(), Value()});
    return Value::list({Value(*name), listOf(args)});
}

void defineGuarded(Class& cls, const std::string& name)
{
    // The name is captured by value, so each forwarder passes its own name, all arguments and the
    // block to guardedCall.
    cls.define(name, [name](const Call& call) { return layoutOf(call).guardedCall(name, arguments(call), call.block); });
}

void registerBaseLayout()
{
    Class& cls = BaseLayout::classObject();
    allocate<BaseLayout>(cls);
    cls.define("initialize", [](const Call& call) {
        call.expectArguments(0, 1);
        // The options argument may be left out; arg() is the form used throughout for positions a
        // call can omit.
        layoutOf(call).initializeOptions(arg(call, 0));
        return Value();
    });
    cls.define("set_parent_layout", [](const Call& call) {
        call.expectArguments(1);
        layoutOf(call).setParentLayout(call.arg(0).pointerAs<BaseLayout>());
        // Returns the argument it was given, not the receiver.
        return call.arg(0);
    });
    cls.define("parent_layout", [](const Call& call) { return layoutOf(call).parentLayout()->self(); });
    cls.define("is_parent_layout?", [](const Call& call) { return Value(layoutOf(call).isParentLayout()); });
    cls.define("has_context?", [](const Call& call) { return Value(layoutOf(call).hasContext()); });
    cls.define("target", [](const Call& call) { return layoutOf(call).target(); });
    // `v` is a second name for `target`.
    cls.define("v", [](const Call& call) { return layoutOf(call).target(); });
    cls.define("parent", [](const Call& call) { return layoutOf(call).parent(); });
    cls.define("context", [](const Call& call) {
        call.expectArguments(1);
        return layoutOf(call).context(call.arg(0), call.block);
    });
    cls.define("deferred", [](const Call& call) {
        call.expectArguments(0, 1);
        return layoutOf(call).deferred(arg(call, 0), call.block)->self();
    });
    cls.define("add_deferred_block", [](const Call& call) {
        call.expectArguments(0, 1);
        return layoutOf(call).addDeferredBlock(arg(call, 0), call.block).self();
    });
    cls.define("deferred_blocks", [](const Call& call) {
        Value list = Value::list();
        // Each deferred entry becomes a two-entry list [element, block], in the order
        // deferredBlocks gives them.
        for (const auto& [element, block] : layoutOf(call).deferredBlocks())
            list.asList().push(Value::list({element, block}));
        return list;
    });
    cls.define("run_deferred", [](const Call& call) {
        call.expectArguments(0, 1);
        layoutOf(call).runDeferred(arg(call, 0));
        return Value();
    });
    cls.define("method_missing", [](const Call& call) {
        call.expectAtLeast(1);
        // The first argument, the name of the message that was not understood, becomes the style
        // name, so an unknown message on a layout is applied like `apply`.
        return layoutOf(call).apply(call.arg(0).toText(), arguments(call, 1), call.block);
    });
    cls.define("apply", [](const Call& call) {
        call.expectAtLeast(1);
        return layoutOf(call).apply(call.arg(0).toText(), arguments(call, 1), call.block);
    });
    cls.define("apply_with_context", [](const Call& call) {
        call.expectAtLeast(1);
        return layoutOf(call).applyWithContext(call.arg(0).toText(), arguments(call, 1), call.block);
    });
    cls.define("apply_with_target", [](const Call& call) {
        call.expectAtLeast(1);
        return layoutOf(call).applyWithTarget(call.arg(0).toText(), arguments(call, 1), call.block);
    });
    cls.define("selector_version", [](const Call& call) {
        call.expectArguments(2);
        // The second argument must be a list; its items are the arguments that are rewritten along
        // with the name.
        auto [name, args] = BaseLayout::selectorVersion(call.arg(0).toText(), call.arg(1).asList().items());
        return formValue(name, args);
    });
    cls.define("plain_version", [](const Call& call) {
        call.expectArguments(2);
        auto [name, args] = BaseLayout::plainVersion(call.arg(0).toText(), call.arg(1).asList().items());
        return formValue(name, args);
    });
    // Each name BaseLayout reports as guarded gets a forwarder to guardedCall.
    for (const std::string& name : BaseLayout::guardedNames())
        defineGuarded(cls, name);

    cls.defineClassMethod("targets", [](const Call& call) {
        call.expectArguments(0, 1);
        Class& layoutClass = call.selfAs<Class>();
        // With no argument it reads the element class this layout class targets, or nil if there
        // is none. With one argument it registers that class and returns nil.
        if (call.args.empty()) {
            Class* element = BaseLayout::targetsOf(layoutClass);
            return element ? element->self() : Value();
        }
        BaseLayout::registerTargets(layoutClass, classArgument(call.arg(0)));
        return Value();
    });
    cls.define("preset_root", [](const Call& call) { return RegistrationAccess::presetRoot(layoutOf(call)); },
        runtime::Visibility::Protected);
    // Every layout class answers the one registry, whichever class is asked.
    cls.defineClassMethod("target_klasses", [](const Call& call) {
        call.expectArguments(0);
        Value registry = Value::dictionary();
        // Each entry maps an element class to its layout class, and both are stored as runtime
        // class objects.
        for (const auto& [element, layout] : BaseLayout::targetKlasses())
            registry.asDictionary().set(element->self(), layout->self());
        return registry;
    });
    cls.defineClassMethod("memoize", [](const Call& call) {
        call.expectArguments(1);
        Class* found = BaseLayout::memoize(classArgument(call.arg(0)));
        // Returns nil when memoize finds no class.
        return found ? found->self() : Value();
    });
    cls.defineClassMethod("layout_for", [](const Call& call) {
        call.expectArguments(1);
        return BaseLayout::layoutFor(classArgument(call.arg(0)));
    });
    cls.defineClassMethod("delegate_method_fix", [](const Call& call) {
        call.expectArguments(1);
        // The forwarder is always added to BaseLayout itself, whichever class received the call.
        defineGuarded(BaseLayout::classObject(), call.arg(0).toText());
        return Value();
    });
}

void registerTreeLayout()
{
    Class& cls = TreeLayout::classObject();
    allocate<TreeLayout>(cls);
    cls.define("view", [](const Call& call) { return treeOf(call).view(); });
    cls.define("build_view", [](const Call& call) {
        call.expectArguments(0);
        return RegistrationAccess::buildView(treeOf(call));
    }, runtime::Visibility::Protected);
    cls.define("build", [](const Call& call) { return treeOf(call).build().self(); });
    // Both spellings answer the same flag.
    for (const char* name : {"built?", "build?"})
        cls.define(name, [](const Call& call) { return Value(treeOf(call).isBuilt()); });
    cls.define("layout", [](const Call& call) {
        treeOf(call).layout();
        return Value();
    }, runtime::Visibility::Protected);
    cls.define("create_default_root_context", [](const Call& call) { return treeOf(call).createDefaultRootContext(); });
    using Maker = Value (TreeLayout::*)(Value, Value, Value);
    const std::pair<const char*, Maker> makers[] = {
        {"root", &TreeLayout::root}, {"add", &TreeLayout::add}, {"create", &TreeLayout::create}};
    // root, add and create share one shape: an element, an optional second value and the block.
    for (auto [name, maker] : makers)
        cls.define(name, [maker](const Call& call) {
            call.expectArguments(1, 2);
            return (treeOf(call).*maker)(call.arg(0), arg(call, 1), call.block);
        });
    cls.define("initialize_element", [](const Call& call) {
        call.expectArguments(2);
        return treeOf(call).initializeElement(call.arg(0), call.arg(1));
    }, runtime::Visibility::Protected);
    cls.define("name_element", [](const Call& call) {
        call.expectArguments(2);
        return treeOf(call).nameElement(call.arg(0), call.arg(1));
    });
    cls.define("style_and_context", [](const Call& call) {
        call.expectArguments(2);
        return treeOf(call).styleAndContext(call.arg(0), call.arg(1), call.block);
    }, runtime::Visibility::Protected);
    using Lookup = Value (TreeLayout::*)(const Value&);
    // `get` and `first` are bound to the same member.
    const std::pair<const char*, Lookup> lookups[] = {
        {"get", &TreeLayout::get},           {"first", &TreeLayout::get},         {"last", &TreeLayout::last},
        {"all", &TreeLayout::all},           {"get_view", &TreeLayout::getView},  {"last_view", &TreeLayout::lastView},
        {"all_views", &TreeLayout::allViews}, {"remove", &TreeLayout::remove},    {"forget", &TreeLayout::forget},
    };
    for (auto [name, lookup] : lookups)
        cls.define(name, [lookup](const Call& call) {
            call.expectArguments(1);
            return (treeOf(call).*lookup)(call.arg(0));
        });
    cls.define("nth", [](const Call& call) {
        call.expectArguments(2);
        // The position must be an integer; asInteger converts it.
        return treeOf(call).nth(call.arg(0), call.arg(1).asInteger());
    });
    cls.define("nth_view", [](const Call& call) {
        call.expectArguments(2);
        return treeOf(call).nthView(call.arg(0), call.arg(1).asInteger());
    });
    cls.define("child_layouts", [](const Call& call) {
        Value list = Value::list();
        for (const auto& child : treeOf(call).childLayouts())
            list.asList().push(Value(child));
        return list;
    });
    using Search = Value (TreeLayout::*)(const Value&, Value);
    const std::pair<const char*, Search> searches[] = {
        {"next", &TreeLayout::next}, {"prev", &TreeLayout::prev}, {"nearest", &TreeLayout::nearest}};
    for (auto [name, search] : searches) {
        // `next(:id)` from the current target, `next(:id, from: element)` or next:from:.
        cls.define(name, [search](const Call& call) {
            call.expectArguments(1, 2);
            TreeLayout& layout = treeOf(call);
            Value from = arg(call, 1);
            // For the `from:` form, only the :from entry of the hash is used as the starting
            // point.
            if (from.isDictionary())
                from = from.asDictionary().get(Value::symbol("from"));
            // With one argument the search starts at the layout's current target. With two, it
            // starts at the given element, for example next(:button, from: label).
            return (layout.*search)(call.arg(0), call.args.size() == 1 ? layout.target() : from);
        });
        // The selector form takes both values as plain positions.
        cls.define(std::string(name) + ":from:", [search](const Call& call) {
            call.expectArguments(2);
            return (treeOf(call).*search)(call.arg(0), call.arg(1));
        });
    }
    // `view` on a layout class: for each id, a reader that answers the element's view
    // (building the layout when it has none yet) and keeps it, and a writer.
    cls.defineClassMethod("view", [](const Call& call) {
        Class& layoutClass = call.selfAs<Class>();
        for (const Value& id : call.args) {
            std::string name = id.toText();
            // For the id :title this defines the writer `title=`, the reader `title` and the
            // instance variable @title.
            Symbol field("@" + name);
            layoutClass.define(name + "=", [field](const Call& c) {
                c.expectArguments(1);
                c.self.asObject().setInstanceVariable(field, c.arg(0));
                return c.arg(0);
            });
            layoutClass.define(name, [field, id, name](const Call& c) {
                TreeLayout& layout = treeOf(c);
                // The reader first tries the stored variable, then getView. If both are empty and
                // the layout is not built yet, it calls `view` and tries both again.
                Value found = c.self.asObject().instanceVariable(field);
                if (found.isNil())
                    found = layout.getView(id);
                if (found.isNil()) {
                    if (!layout.isBuilt())
                        layout.view();
                    found = c.self.asObject().instanceVariable(field);
                    if (found.isNil())
                        found = layout.getView(id);
                }
                // The result, even nil, is stored by sending the writer rather than setting the
                // variable directly, so a writer redefined on the class is used. A nil result is
                // searched for again on the next read.
                c.self.send(Symbol(name + "="), {found});
                return found;
            });
        }
        return Value();
    });
    cls.define("reapply!", [](const Call& call) { return treeOf(call).reapplyAll().self(); });
    cls.define("reapply", [](const Call& call) { return treeOf(call).reapply(call.block).self(); });
    cls.define("initial", [](const Call& call) { return treeOf(call).initial(call.block).self(); });
    cls.define("reapply?", [](const Call& call) { return Value(treeOf(call).isReapplying()); });
    cls.define("initial?", [](const Call& call) { return Value(treeOf(call).isInitial()); });
}

void registerFrameHelpers(Class& cls)
{
    using Setter = Value (NSViewHelpers::*)(const Value&);
    // Every name in a row calls the same member with exactly one argument, for example `x` and
    // `left`, or `width` and `w`.
    const std::pair<std::vector<const char*>, Setter> setters[] = {
        {{"x", "left"}, &NSViewHelpers::x},
        {{"right"}, &NSViewHelpers::right},
        {{"center_x", "middle_x"}, &NSViewHelpers::centerX},
        {{"y"}, &NSViewHelpers::y},
        {{"bottom"}, &NSViewHelpers::bottom},
        {{"top"}, &NSViewHelpers::top},
        {{"center_y", "middle_y"}, &NSViewHelpers::centerY},
        {{"width", "w"}, &NSViewHelpers::width},
        {{"height", "h"}, &NSViewHelpers::height},
        {{"origin"}, &NSViewHelpers::origin},
        {{"center", "middle"}, &NSViewHelpers::center},
        {{"size"}, &NSViewHelpers::size},
        {{"frame"}, &NSViewHelpers::frame},
        {{"_fix_frame_value"}, &NSViewHelpers::fixFrameValue},
    };
    for (const auto& [names, setter] : setters)
        for (const char* name : names)
            cls.define(name, [setter](const Call& call) {
                call.expectArguments(1);
                return (call.selfAs<NSViewHelpers>().*setter)(call.arg(0));
            });
    cls.define("flipped?", [](const Call& call) { return call.selfAs<NSViewHelpers>().isFlipped(); });
    // Hugging and compression resistance; an axis is taken as an orientation.
    using Priority = Value (NSViewHelpers::*)(const Value&, const Value&);
    const std::pair<const char*, Priority> priorities[] = {
        {"content_compression_resistance_priority:for_orientation:", &NSViewHelpers::contentCompressionResistancePriority},
        {"compression_priority:for_orientation:", &NSViewHelpers::contentCompressionResistancePriority},
        {"content_compression_resistance_priority:for_axis:", &NSViewHelpers::contentCompressionResistancePriority},
        {"compression_priority:for_axis:", &NSViewHelpers::contentCompressionResistancePriority},
        {"content_hugging_priority:for_orientation:", &NSViewHelpers::contentHuggingPriority},
        {"hugging_priority:for_orientation:", &NSViewHelpers::contentHuggingPriority},
        {"content_hugging_priority:for_axis:", &NSViewHelpers::contentHuggingPriority},
        {"hugging_priority:for_axis:", &NSViewHelpers::contentHuggingPriority},
    };
    // The four spellings of each priority differ only in name; both arguments are passed to the
    // member unchanged.
    for (const auto& [name, fn] : priorities)
        cls.define(name, [fn](const Call& call) {
            call.expectArguments(2);
            return (call.selfAs<NSViewHelpers>().*fn)(call.arg(0), call.arg(1));
        });
    for (const char* name : {"autoresizing_mask", "autoresizingMask"})
        cls.define(name, [](const Call& call) { return call.selfAs<NSViewHelpers>().autoresizingMask(arguments(call)); });
    definePlacements<NSViewHelpers>(cls);
}

Value partsValue(const ViewCalculator::PointParts& parts)
{
    // Gives [baseX, baseY, offsetX, offsetY], with nil for a missing offset.
    return Value::list({parts.baseX, parts.baseY, parts.offsetX.value_or(Value()), parts.offsetY.value_or(Value())});
}

runtime::Dictionary& hashArgument(const Value& value)
{
    // Any non-hash raises TypeError naming the class of the value it received.
    if (!value.isDictionary())
        throw runtime::TypeError("no implicit conversion of " + value.classOf().name() + " into Hash");
    return value.asDictionary();
}

Value multipleArgument(const Value& value)
{
    // Only a list or a hash passes; the same value is returned.
    if (!value.isList() && !value.isDictionary())
        throw runtime::TypeError("a list or a hash is needed, not " + value.inspect());
    return value;
}

// The own size a caller gives, or the element's current frame size.
platform::Size ownSize(const Call& call, std::size_t i, const Value& element)
{
    Value given = arg(call, i);
    // A nil or omitted size falls back to the element's current frame size.
    return given.isNil() ? ViewCalculator::frameOf(element).size : platform::sizeFrom(given);
}

// The three groups of the amount grammar: operations of the modules, and class-level
// operations of Trellis::ViewCalculator.
void registerCalculatorGroups(Class& viewCalculator)
{
    auto& rt = runtime::Runtime::instance();
    runtime::Module& origin = rt.defineModule("Trellis::OriginCalculator");
    runtime::Module& size = rt.defineModule("Trellis::SizeCalculator");
    runtime::Module& frame = rt.defineModule("Trellis::FrameCalculator");
    origin.define("calculate_origin", [](const Call& call) {
        call.expectArguments(3, 5);
        Value given = arg(call, 3);
        std::optional<platform::Size> own;
        // Unlike the other origin operations, an omitted size here stays empty instead of falling
        // back to the element's frame size.
        if (!given.isNil())
            own = platform::sizeFrom(given);
        return ViewCalculator::calculateOrigin(call.arg(0), call.arg(1).asSymbol(), call.arg(2), own, arg(call, 4));
    });
    origin.define("calculate_from_center", [](const Call& call) {
        call.expectArguments(3, 5);
        return ViewCalculator::calculateFromCenter(call.arg(0), call.arg(1).asSymbol(), ownSize(call, 3, call.arg(0)), arg(call, 4));
    });
    origin.define("calculate_from_hash_array", [](const Call& call) {
        call.expectArguments(3, 5);
        return ViewCalculator::calculateFromHashArray(call.arg(0), call.arg(1).asSymbol(), multipleArgument(call.arg(2)),
                                                      ownSize(call, 3, call.arg(0)), arg(call, 4));
    });
    using Parts = ViewCalculator::PointParts (*)(const Value&, Symbol, runtime::Dictionary&, platform::Size);
    const std::pair<const char*, Parts> parts[] = {
        {"calculate_from_hash", &ViewCalculator::calculateFromHash},
        {"calculate_relative_from_hash", &ViewCalculator::calculateRelativeFromHash},
        {"calculate_absolute_from_hash", &ViewCalculator::calculateAbsoluteFromHash},
    };
    // The three hash operations share one signature and answer their parts as a four-entry list.
    for (auto [name, fn] : parts)
        origin.define(name, [fn](const Call& call) {
            call.expectArguments(3, 4);
            return partsValue(fn(call.arg(0), call.arg(1).asSymbol(), hashArgument(call.arg(2)), ownSize(call, 3, call.arg(0))));
        });

    size.define("calculate_size", [](const Call& call) {
        call.expectArguments(2, 3);
        return ViewCalculator::calculateSize(call.arg(0), call.arg(1), arg(call, 2));
    });
    size.define("calculate_size_from_multiple", [](const Call& call) {
        call.expectArguments(2, 3);
        return ViewCalculator::calculateSizeFromMultiple(call.arg(0), multipleArgument(call.arg(1)), arg(call, 2));
    });
    size.define("resolve_width_and_height", [](const Call& call) {
        call.expectArguments(2);
        auto [width, height] = ViewCalculator::resolveWidthAndHeight(call.arg(0), multipleArgument(call.arg(1)));
        return Value::list({width, height});
    });
    size.define("calculate_scaled_width_height", [](const Call& call) {
        call.expectArguments(3, 4);
        return ViewCalculator::calculateScaledWidthHeight(call.arg(0), call.arg(1), call.arg(2), arg(call, 3));
    });

    frame.define("calculate_frame", [](const Call& call) {
        call.expectArguments(2, 3);
        return ViewCalculator::calculateFrame(call.arg(0), call.arg(1), arg(call, 2));
    });
    frame.define("calculate_frame_from_symbol", [](const Call& call) {
        call.expectArguments(2, 3);
        if (!call.arg(1).isSymbol())
            throw runtime::TypeError(call.arg(1).inspect() + " is not a symbol");
        return ViewCalculator::calculateFrameFromSymbol(call.arg(0), call.arg(1).asSymbol(), arg(call, 2));
    });
    frame.define("calculate_frame_from_array", [](const Call& call) {
        call.expectArguments(2, 3);
        if (!call.arg(1).isList())
            throw runtime::TypeError("no implicit conversion of " + call.arg(1).classOf().name() + " into Array");
        return ViewCalculator::calculateFrameFromArray(call.arg(0), call.arg(1), arg(call, 2));
    });
    frame.define("calculate_frame_from_hash", [](const Call& call) {
        // The hash check runs before the count check, so a non-hash second argument raises
        // TypeError first.
        hashArgument(call.arg(1));
        call.expectArguments(2, 3);
        return ViewCalculator::calculateFrameFromHash(call.arg(0), call.arg(1), arg(call, 2));
    });
    // The three modules extend the ViewCalculator class object itself, so their operations are
    // called on the class.
    for (runtime::Module* group : {&origin, &size, &frame})
        rt.extend(viewCalculator.self(), *group);
}

void registerCalculators(runtime::Module& trellis)
{
    // One lambda serves both Trellis.calculate and ViewCalculator.calculate.
    auto calculate = [](const Call& call) {
        call.expectArguments(3, 4);
        return ViewCalculator::calculate(call.arg(0), call.arg(1).asSymbol(), call.arg(2), arg(call, 3));
    };
    trellis.defineClassMethod("calculate", calculate);
    Class& view = runtime::Runtime::instance().defineClass("Trellis::ViewCalculator");
    view.defineClassMethod("calculate", calculate);
    view.defineClassMethod("intrinsic_size", [](const Call& call) {
        call.expectArguments(1);
        return platform::sizeValue(ViewCalculator::intrinsicSize(call.arg(0)));
    });
    registerCalculatorGroups(view);
    Class& cls = Calculator::classObject();
    // New instances start from empty text. `initialize` parses the given text in a temporary
    // Calculator and copies its factor and constant onto the receiver.
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<Calculator>(c, ""); });
    cls.define("initialize", [](const Call& call) {
        call.expectArguments(1);
        Calculator parsed(Calculator::classObject(), call.arg(0).asText());
        call.selfAs<Calculator>().setFactor(parsed.factor());
        call.selfAs<Calculator>().setConstant(parsed.constant());
        return Value();
    });
    cls.defineClassMethod("scan", [](const Call& call) {
        call.expectArguments(1);
        // The class-level operations need no instance.
        return Value(Calculator::scan(call.arg(0).asText()));
    });
    cls.defineClassMethod("memo", [](const Call&) { return Calculator::memo(); });
    cls.define("factor", [](const Call& call) { return call.selfAs<Calculator>().factor(); });
    cls.define("constant", [](const Call& call) { return call.selfAs<Calculator>().constant(); });
    cls.define("factor=", [](const Call& call) {
        call.expectArguments(1);
        call.selfAs<Calculator>().setFactor(call.arg(0));
        return call.arg(0);
    });
    cls.define("constant=", [](const Call& call) {
        call.expectArguments(1);
        call.selfAs<Calculator>().setConstant(call.arg(0));
        return call.arg(0);
    });
}

void registerLayout()
{
    Class& cls = Layout::classObject();
    allocate<Layout>(cls);
    cls.define("default_root", [](const Call& call) { return call.selfAs<Layout>().defaultRoot(); });
    cls.define("add_child", [](const Call& call) {
        call.expectArguments(1);
        return call.selfAs<Layout>().addChild(call.arg(0));
    });
    cls.define("remove_child", [](const Call& call) {
        call.expectArguments(1);
        return call.selfAs<Layout>().removeChild(call.arg(0));
    });
    cls.define("constraints", [](const Call& call) {
        call.expectArguments(0, 1);
        return call.selfAs<Layout>().constraints(arg(call, 0), call.block);
    });

    Class& helpers = NSViewHelpers::classObject();
    allocate<NSViewHelpers>(helpers);
    // NSViewHelpers gets its own `constraints` binding, separate from Layout's.
    helpers.define("constraints", [](const Call& call) {
        call.expectArguments(0, 1);
        return call.selfAs<NSViewHelpers>().constraints(arg(call, 0), call.block);
    });
    registerFrameHelpers(helpers);
    // Registers NSViewHelpers as the helpers layout for NSView elements.
    BaseLayout::registerTargets(helpers, platform::platformClass("NSView"));
}

void registerConstraintsHelpers()
{
    Class& cls = ConstraintsHelpers::classObject();
    allocate<ConstraintsHelpers>(cls);
    for (const ConstraintLanguage::Operation& operation : ConstraintLanguage::operations()) {
        // op points to the entry in the list operations() answers, so each method performs its own
        // operation against the helper's constraint target.
        const ConstraintLanguage::Operation* op = &operation;
        cls.define(operation.name, [op](const Call& call) {
            return Value(ConstraintLanguage::perform(call.selfAs<ConstraintsHelpers>().constraintTarget(), *op, call.args));
        });
    }
    cls.define("constraint_target", [](const Call& call) { return layoutOf(call).target(); });
    cls.define("target_constraint", [](const Call& call) {
        call.expectArguments(2, 4);
        // Kind stays Single unless the class argument is a SizeConstraint subclass (Size) or a
        // PointConstraint subclass (Point). Size is checked first.
        ConstraintLanguage::Kind kind = ConstraintLanguage::Kind::Single;
        Value constraintClass = arg(call, 3);
        if (constraintClass.truthy()) {
            Class& cls = classArgument(constraintClass);
            if (cls.isSubclassOf(SizeConstraint::classObject()))
                kind = ConstraintLanguage::Kind::Size;
            else if (cls.isSubclassOf(PointConstraint::classObject()))
                kind = ConstraintLanguage::Kind::Point;
        }
        return Value(ConstraintLanguage::target_constraint(call.selfAs<ConstraintsHelpers>().constraintTarget(), kind,
                                                           call.arg(0), call.arg(1), arg(call, 2)));
    }, runtime::Visibility::Private);
    // ConstraintsHelpers serves ConstraintsTarget elements.
    BaseLayout::registerTargets(cls, ConstraintsTarget::classObject());
}

// A missing number becomes nil.
Value optionalNumber(const std::optional<double>& value) { return value ? Value(*value) : Value(); }

void registerParent()
{
    Class& cls = Parent::classObject();
    // Instances start with a nil element; `initialize` sets the real one, so Parent.new(view)
    // works.
    cls.setAllocator([](Class& c) -> std::shared_ptr<runtime::Object> { return std::make_shared<Parent>(c, Value()); });
    cls.define("initialize", [](const Call& call) {
        call.expectArguments(1);
        call.selfAs<Parent>().initialize(call.arg(0));
        return Value();
    });
    cls.define("element", [](const Call& call) { return call.selfAs<Parent>().element(); });
    cls.define("try", [](const Call& call) {
        std::vector<Symbol> names;
        // Names may be symbols or text; text is turned into a symbol.
        for (const Value& name : call.args)
            names.emplace_back(name.isSymbol() ? name.asSymbol() : Symbol(name.asText()));
        return call.selfAs<Parent>().tryChain(names);
    }, runtime::Visibility::Protected);
    cls.define("origin", [](const Call& call) {
        auto origin = call.selfAs<Parent>().origin();
        return origin ? platform::pointValue(*origin) : Value();
    });
    cls.define("size", [](const Call& call) {
        auto size = call.selfAs<Parent>().size();
        return size ? platform::sizeValue(*size) : Value();
    });
    cls.define("center", [](const Call& call) {
        auto center = call.selfAs<Parent>().center();
        return center ? platform::pointValue(*center) : Value();
    });
    using Reader = std::optional<double> (Parent::*)() const;
    const std::pair<const char*, Reader> readers[] = {
        {"x", &Parent::x},         {"y", &Parent::y},
        {"width", &Parent::width}, {"height", &Parent::height},
        {"center_x", &Parent::centerX}, {"center_y", &Parent::centerY},
    };
    for (auto [name, reader] : readers)
        cls.define(name, [reader](const Call& call) { return optionalNumber((call.selfAs<Parent>().*reader)()); });
}

void registerMetadata()
{
    Class& object = runtime::Runtime::instance().objectClass();
    // These are defined on the runtime's object class, so every object that inherits from it gets
    // them.
    object.define("trellis_meta", [](const Call& call) { return ElementMetadata::of(call.self); });
    object.define("trellis_id=", [](const Call& call) {
        call.expectArguments(1);
        ElementMetadata::appendId(call.self, call.arg(0));
        return call.arg(0);
    });
    object.define("trellis_id", [](const Call& call) { return ElementMetadata::idOf(call.self); });
}

void registerModuleFunctions(runtime::Module& trellis)
{
    // Every function is a class method of the Trellis module.
    auto function = [&](const char* name, runtime::MethodFunction fn) { trellis.defineClassMethod(name, std::move(fn)); };
    function("setter", [](const Call& call) {
        call.expectArguments(1);
        return Value(setterName(call.arg(0).toText()));
    });
    function("platform_method_name", [](const Call& call) {
        call.expectArguments(1);
        return Value(platformMethodName(call.arg(0).toText()));
    });
    function("camel_case", [](const Call& call) {
        call.expectArguments(1);
        return Value(camelCase(call.arg(0).toText()));
    });
    function("appearance_class", [](const Call&) { return appearanceClass().self(); });
    function("base_view_class", [](const Call&) { return platform::platformClass("NSView").self(); });
    function("default_view_class", [](const Call&) { return platform::platformClass("NSView").self(); });
    function("color_class", [](const Call&) { return platform::platformClass("NSColor").self(); });
    function("no_intrinsic_metric", [](const Call&) { return Value(platform::View::NoIntrinsicMetric); });
    function("siblings", [](const Call& call) {
        call.expectArguments(1);
        return listOf(siblingsOf(call.arg(0)));
    });
    function("children", [](const Call& call) {
        call.expectArguments(1);
        return listOf(childrenOf(call.arg(0)));
    });
    function("parent", [](const Call& call) {
        call.expectArguments(1);
        return parentOf(call.arg(0));
    });
    function("nearest", [](const Call& call) {
        call.expectArguments(1, 2);
        Value test = call.block;
        // The block is called with each element, and its truthiness decides whether that element
        // matches.
        return nearestTo(call.arg(0), [&test](const Value& element) { return test.call({element}).truthy(); });
    });
}

} // namespace

void registerLibrary()
{
    // The function-local static runs the lambda once, even with concurrent callers; later calls do
    // nothing.
    static const bool registered = [] {
        conveniences::registerLibrary();
        registerConstraintBuilder();
        auto& rt = runtime::Runtime::instance();
        runtime::Module& trellis = rt.defineModule("Trellis");
        // An existing TL constant is left as it is; only a missing one is set to the module.
        if (!rt.constant("TL"))
            rt.setConstant("TL", trellis.self());
        trellis.setConstant("VERSION", Value("0.9.0"));
        // Each error kind's class is created up front; the classes returned are not kept here.
        for (LayoutError error : {LayoutError::NoContext, LayoutError::ContextConflict, LayoutError::InvalidRoot,
                                  LayoutError::InvalidDeferred, LayoutError::Apply, LayoutError::NoSuperview,
                                  LayoutError::NoCommonAncestor})
            layoutErrorClass(error);
        // The module functions and calculators are registered before the layout classes that use
        // them.
        registerModuleFunctions(trellis);
        registerCalculators(trellis);
        registerMetadata();
        registerParent();
        registerBaseLayout();
        registerTreeLayout();
        registerLayout();
        registerConstraintsHelpers();
        registerWindowLayouts();
        registerMenuLayouts();
        registerTableAndLayerHelpers();
        registerDeprecatedLayoutNames();
        return true;
    }();
    (void)registered;
}

} // namespace qw::layout

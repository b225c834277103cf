/*
 * Adds alias-chain and internal-attribute helpers to Module. Each by-name method checks its
 * argument count, turns symbol or text names into text with nameText, and calls a free function
 * that acts on the receiving module. The naming format for internal attributes is kept in a slot
 * of the Module class and read on every use. registerMethodAliasing resets that format to "@_%s".
 */
#include "lib/support/core_ext/MethodAliasing.h"

#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Call;
using runtime::Class;
using runtime::Runtime;
using runtime::Symbol;
using runtime::Visibility;

namespace {

const Symbol formatSlot("attr_internal_naming_format");

Class& moduleClass() { return Runtime::instance().classNamed("Module"); }

// Any other value, such as an Integer, raises a TypeError.
std::string nameText(const Value& v)
{
    if (v.isSymbol())
        return v.asSymbol().name();
    if (v.isText())
        return v.asText();
    throw runtime::TypeError(v.inspect() + " is not a symbol nor a string");
}

// The block takes arity+1 arguments. Its first argument is the object the call is sent to, and the
// next arity arguments are passed on unchanged.
Value forwarder(std::string target, std::size_t arity)
{
    return Value::block([target = Symbol(target), arity](runtime::Args a) {
        return a[0].send(target, a.subspan(1, arity));
    }, static_cast<int>(arity + 1));
}

} // namespace

// Example: target "save!" with feature "validation" gives "save_without_validation!", which
// aliases the old save!, and save! then runs "save_with_validation!". A trailing ?, ! or = is
// moved to the end of both names.
Value alias_method_chain(Module& module, std::string_view target, std::string_view feature, const Value& block)
{
    std::string aliased(target);
    Value punctuation;
    // The empty check keeps back() from being read on an empty name.
    if (!aliased.empty() && (aliased.back() == '?' || aliased.back() == '!' || aliased.back() == '=')) {
        punctuation = Value(std::string(1, aliased.back()));
        aliased.pop_back();
    }
    if (!block.isNil()) {
        Value aliasedText(aliased);
        block.call({ aliasedText, punctuation });
        // The text is read back after the block, so a block that modifies the given text in place
        // changes the stem of both names.
        aliased = aliasedText.asText();
    }
    std::string suffix = punctuation.isNil() ? std::string() : punctuation.asText();
    std::string with = aliased + "_with_" + std::string(feature) + suffix;
    std::string without = aliased + "_without_" + std::string(feature) + suffix;

    // The old method must be aliased before target is overwritten, or it would be lost. target
    // then takes the visibility of the original; nil is answered when that visibility is not
    // found.
    module.aliasMethod(without, target);
    module.aliasMethod(target, with);
    auto visibility = module.methodVisibility(without);
    if (!visibility)
        return Value();
    module.setVisibility(target, *visibility);
    return module.self();
}

// Example: alias_attribute(:name, :title) defines name, name? and name=, which forward to title,
// title? and title=. The result of the last define_method is answered.
Value alias_attribute(Module& module, std::string_view newName, std::string_view oldName)
{
    std::string fresh(newName), old(oldName);
    Value self = module.self();
    self.send("define_method", { Value(fresh), forwarder(old, 0) });
    self.send("define_method", { Value(fresh + "?"), forwarder(old + "?", 0) });
    return self.send("define_method", { Value(fresh + "="), forwarder(old + "=", 1) });
}

Value remove_possible_method(Module& module, std::string_view name)
{
    // A name without a visibility in this module is left alone, and nil is answered instead of an
    // error.
    if (!module.methodVisibility(name))
        return Value();
    module.undefMethod(name);
    return module.self();
}

Value redefine_method(Module& module, std::string_view name, const Value& block)
{
    // The existing method is removed first, and the block then becomes the new body.
    remove_possible_method(module, name);
    return module.self().send("define_method", { Value(std::string(name)) }, block);
}

std::string attr_internal_naming_format()
{
    // "@_%s" is used whenever the slot is unset or holds something other than text.
    auto format = moduleClass().slot(formatSlot);
    return format && format->isText() ? format->asText() : std::string("@_%s");
}

void set_attr_internal_naming_format(std::string format) { moduleClass().setSlot(formatSlot, Value(std::move(format))); }

// Only %s (the attribute) and %% (a literal %) are understood. Example: "@_%s" with "name" gives
// "@_name". Any other directive, or a % at the end of the format, raises ArgumentError.
std::string attr_internal_ivar_name(std::string_view attribute)
{
    std::string format = attr_internal_naming_format();
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        char directive = i + 1 < format.size() ? format[i + 1] : '\0';
        if (directive == 's')
            out += attribute;
        else if (directive == '%')
            out += '%';
        else
            throw runtime::ArgumentError("malformed format string - %" + std::string(directive ? 1 : 0, directive));
        // Skips the directive character that was just handled.
        ++i;
    }
    return out;
}

void attr_internal_define(Module& module, std::string_view attribute, AttributeKind kind)
{
    // The @ is dropped because attr_reader and attr_writer take a name without it. Example: "name"
    // as a reader defines "_name", aliases name to it and then removes "_name", so only the public
    // name remains. A writer does the same with "name=" and "_name=".
    std::string internal = attr_internal_ivar_name(attribute);
    if (internal.starts_with("@"))
        internal.erase(0, 1);
    std::string name(attribute);
    Value self = module.self();
    self.send(kind == AttributeKind::reader ? "attr_reader" : "attr_writer", { Value(internal) });
    if (kind == AttributeKind::writer) {
        name += "=";
        internal += "=";
    }
    module.aliasMethod(name, internal);
    module.removeMethod(internal);
}

void registerMethodAliasing(Runtime& rt)
{
    Class& module = rt.classNamed("Module");
    // Registration always resets the format, whatever a slot held before.
    set_attr_internal_naming_format("@_%s");
    module.define("alias_method_chain", [](const Call& c) {
        c.expectArguments(2);
        return alias_method_chain(c.selfAs<Module>(), nameText(c.args[0]), nameText(c.args[1]), c.block);
    });
    module.define("alias_attribute", [](const Call& c) {
        c.expectArguments(2);
        return alias_attribute(c.selfAs<Module>(), nameText(c.args[0]), nameText(c.args[1]));
    });
    module.define("remove_possible_method", [](const Call& c) {
        c.expectArguments(1);
        return remove_possible_method(c.selfAs<Module>(), nameText(c.args[0]));
    });
    module.define("redefine_method", [](const Call& c) {
        c.expectArguments(1);
        return redefine_method(c.selfAs<Module>(), nameText(c.args[0]), c.block);
    });
    // Builds the reader or the writer method. Each answers the given names as a list.
    auto internal = [](AttributeKind kind) {
        return [kind](const Call& c) {
            for (auto& name : c.args)
                attr_internal_define(c.selfAs<Module>(), nameText(name), kind);
            return Value(std::make_shared<runtime::List>(std::vector<Value>(c.args.begin(), c.args.end())));
        };
    };
    module.define("attr_internal_reader", internal(AttributeKind::reader));
    module.define("attr_internal_writer", internal(AttributeKind::writer));
    // Defines all the readers first, then all the writers.
    auto accessor = [](const Call& c) {
        for (auto& name : c.args)
            attr_internal_define(c.selfAs<Module>(), nameText(name), AttributeKind::reader);
        for (auto& name : c.args)
            attr_internal_define(c.selfAs<Module>(), nameText(name), AttributeKind::writer);
        return Value(std::make_shared<runtime::List>(std::vector<Value>(c.args.begin(), c.args.end())));
    };
    module.define("attr_internal_accessor", accessor);
    module.define("attr_internal", accessor);
    // Private, like attr_internal_define below.
    module.define("attr_internal_ivar_name", [](const Call& c) {
        c.expectArguments(1);
        return Value(attr_internal_ivar_name(nameText(c.args[0])));
    }, Visibility::Private);
    module.define("attr_internal_define", [](const Call& c) {
        c.expectArguments(2);
        std::string kind = nameText(c.args[1]);
        // Any kind other than reader or writer, given as symbol or text, is refused.
        if (kind != "reader" && kind != "writer")
            throw runtime::ArgumentError("attr_internal_define: kind must be :reader or :writer");
        attr_internal_define(c.selfAs<Module>(), nameText(c.args[0]), kind == "reader" ? AttributeKind::reader : AttributeKind::writer);
        return Value();
    }, Visibility::Private);
    module.defineClassMethod("attr_internal_naming_format", [](const Call& c) {
        c.expectArguments(0);
        return Value(attr_internal_naming_format());
    });
    module.defineClassMethod("attr_internal_naming_format=", [](const Call& c) {
        c.expectArguments(1);
        // toText accepts any value, and the argument itself is answered.
        set_attr_internal_naming_format(c.args[0].toText());
        return c.args[0];
    });
}

} // namespace qw::support

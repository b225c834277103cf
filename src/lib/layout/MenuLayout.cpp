/*
 * Builds menu trees by sending platform messages. The root is a menu, and items are added to or
 * removed from the current target menu. add decides from its element whether to wrap a title in a
 * new item, reuse a given item, or attach a submenu. It then runs the block with the submenu as
 * target while m_menuItem holds the submenu's item. The helpers in the anonymous namespace read
 * item options from a dictionary and test an element's platform class.
 */
#include "lib/layout/MenuLayout.h"

#include "platform/foundation/PlatformClasses.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Symbol;

runtime::Class& MenuLayout::classObject()
{
    static runtime::Class& type = runtime::Runtime::instance().defineClass("Trellis::MenuLayout", &TreeLayout::classObject());
    return type;
}

MenuLayout::MenuLayout(runtime::Class& cls, Value options)
    : TreeLayout(cls, std::move(options))
{
}

namespace {

bool isKind(const Value& value, const char* platformClassName)
{
    // A non-object is never of a kind; the class test also accepts subclasses.
    return value.isObject() && runtime::Runtime::instance().classOf(value).isSubclassOf(platform::platformClass(platformClassName));
}

Value menuTitled(const Value& title)
{
    return platform::platformClass("NSMenu").self().send(Symbol("alloc")).send(Symbol("initWithTitle:"), {title});
}

Value option(const Value& options, const char* key)
{
    // Options that are not a dictionary, nil included, read as absent.
    if (!options.isDictionary())
        return Value();
    return options.asDictionary().get(Value::symbol(key));
}

bool hasOption(const Value& options, const char* key)
{
    return options.isDictionary() && options.asDictionary().contains(Value::symbol(key));
}

} // namespace

Value MenuLayout::defaultRoot()
{
    runtime::Class* menuClass = targetsOf(objectClass());
    if (!menuClass)
        menuClass = &platform::platformClass("NSMenu");
    return menuClass->self().send(Symbol("alloc")).send(Symbol("init"));
}

Value MenuLayout::addChild(const Value& item) { return target().send(Symbol("addItem:"), {item}); }

Value MenuLayout::removeChild(const Value& item) { return target().send(Symbol("removeItem:"), {item}); }

Value MenuLayout::root(Value element, Value id, Value block)
{
    if (element.isText())
        element = menuTitled(element);
    return TreeLayout::root(std::move(element), std::move(id), std::move(block));
}

Value MenuLayout::create(Value element, Value id, Value block)
{
    if (element.isText())
        element = menuTitled(element);
    return TreeLayout::create(std::move(element), std::move(id), std::move(block));
}

Value MenuLayout::add(Value element, Value id, Value options, Value block)
{
    // A dictionary in the id slot is taken as the options with no id, so options may be passed
    // second.
    if (id.isDictionary()) {
        options = id;
        id = Value();
    }
    Value item, submenu, result;
    // A given item is added as it is, and its block is dropped because there is no submenu to
    // build.
    if (isKind(element, "NSMenuItem")) {
        item = element;
        result = element;
        block = Value();
    } else if (isKind(element, "NSMenu")) {
        submenu = element;
        item = this->item(element.send(Symbol("title")), options);
        item.send(Symbol("setSubmenu:"), {submenu});
        result = submenu;
    } else {
        item = this->item(element, options);
        // A title with a block gets a submenu from create, which turns text into a menu of that
        // title. Without a block, the plain item is the result.
        if (block.truthy()) {
            submenu = create(element);
            item.send(Symbol("setSubmenu:"), {submenu});
            result = submenu;
        } else {
            result = item;
        }
    }
    // target() is evaluated and its value discarded. Then, when the layout has no context of its
    // own, the default root context is created before the item joins through add_child.
    target();
    if (ownContext().isNil())
        createDefaultRootContext();
    apply("add_child", {item});
    // Only a submenu paired with a block runs one. A menu given without a block is attached with
    // only the items it already had.
    if (!submenu.isNil() && block.truthy()) {
        // The outer item comes back however the block ends.
        struct Restore {
            Value& field;
            Value saved;
            ~Restore() { field = saved; }
        } restore{m_menuItem, m_menuItem};
        // Set after the old item is saved, so menuItem() inside the block is this item. Nested
        // adds save and restore their own outer item in turn.
        m_menuItem = item;
        context(submenu, block);
    }
    // A second create call gives the id to the result: the submenu when there is one, otherwise
    // the item.
    if (!id.isNil())
        create(result, id);
    return result;
}

Value MenuLayout::item(const Value& title, const Value& options)
{
    Value action = option(options, "action");
    Value key;
    // keyEquivalent is checked before key; when both are absent or the value is falsy, the key
    // becomes empty text.
    if (hasOption(options, "keyEquivalent"))
        key = option(options, "keyEquivalent");
    else if (hasOption(options, "key"))
        key = option(options, "key");
    if (!key.truthy())
        key = Value("");
    Value made = platform::platformClass("NSMenuItem").self().send(Symbol("alloc")).send(
        Symbol("initWithTitle:action:keyEquivalent:"), {title, action, key});
    Value mask;
    if (hasOption(options, "keyEquivalentModifierMask"))
        mask = option(options, "keyEquivalentModifierMask");
    else if (hasOption(options, "mask"))
        mask = option(options, "mask");
    // The mask is sent only when given, with keyEquivalentModifierMask taking precedence over mask
    // in the same way as the key.
    if (!mask.isNil())
        made.send(Symbol("setKeyEquivalentModifierMask:"), {mask});
    return made;
}

} // namespace qw::layout

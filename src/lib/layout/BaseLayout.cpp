/*
 * Implements the layout root: opening contexts, queueing and running deferred blocks, resolving
 * style calls by name, and a process-wide registry mapping element classes to layout delegate
 * classes. context saves state through ContextScope, installs the element and its delegate, runs
 * the block, restores state and, when it is the outermost context, drains the deferred queue.
 * apply first offers a call to the target's layout delegate in selector and then plain form. It
 * then falls to applyWithContext when a block is given, or applyWithTarget otherwise; both try the
 * target's own operations and setters and retry names containing underscores under the platform
 * name.
 */
#include "lib/layout/BaseLayout.h"

#include <algorithm>
#include <map>

#include "lib/layout/ElementMetadata.h"
#include "lib/layout/LayoutError.h"
#include "lib/layout/Parent.h"
#include "lib/layout/StyleNames.h"
#include "platform/foundation/Log.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::layout {

using runtime::Call;
using runtime::Symbol;

namespace {

// Wraps the vector's storage without copying, so the result is only valid while the vector lives;
// each use passes it straight into a send.
runtime::Args span(const Arguments& args) { return runtime::Args(args.data(), args.size()); }

// Counts every colon: "title" gives 0, "setTitle:" gives 1, "setTitle:forState:" gives 2. The
// name-form helpers branch on whether the count is above one.
std::size_t colons(std::string_view name) { return static_cast<std::size_t>(std::count(name.begin(), name.end(), ':')); }

// The delegate registry: one map for every layout class, the element class each layout
// class registered for, and the answers found so far.
struct Registry {
    // Element class to the layout class registered for it; a later registration for the same
    // element class replaces the earlier one.
    std::map<const runtime::Class*, runtime::Class*> delegates;
    // Layout class to the element class it registered for, read by targetsOf.
    std::map<const runtime::Class*, runtime::Class*> targets;
    // Element class to the delegate class found by walking superclasses. nullptr entries are
    // searched again on the next lookup, but a found delegate stays cached.
    std::map<const runtime::Class*, runtime::Class*> memo;
};

Registry& registry()
{
    // Function-local static: built on first use and shared by every layout class.
    static Registry instance;
    return instance;
}

// The class's inspected name, used only in Apply error messages.
std::string className(const Value& value) { return value.classOf().inspect(); }

} // namespace

// Saves the fields a context changes and puts them back on the way out, whether the
// block returned or threw.
class BaseLayout::ContextScope {
public:
    // Copies the fields at construction, before context changes any of them.
    explicit ContextScope(BaseLayout& layout)
        : m_layout(layout)
        , m_context(layout.m_context)
        , m_parent(layout.m_parent)
        , m_delegate(layout.m_layoutDelegate)
        , m_shouldRunDeferred(layout.m_shouldRunDeferred)
    {
    }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    // Runs on normal return and during unwinding, so a throwing block still leaves the previous
    // target, delegate and parent in place. The deferred flag is restored only here, after context
    // has used it to decide whether to run the queue.
    ~ContextScope()
    {
        restoreTarget();
        m_layout.m_shouldRunDeferred = m_shouldRunDeferred;
    }

    // Idempotent. context calls it early, before running deferred blocks, so those blocks see the
    // outer target; the later call from the destructor then does nothing.
    void restoreTarget()
    {
        if (m_targetRestored)
            return;
        m_targetRestored = true;
        m_layout.m_layoutDelegate = m_delegate;
        m_layout.m_context = m_context;
        m_layout.m_parent = m_parent;
    }
    const Value& savedContext() const { return m_context; }
    // True when an enclosing context already set the flag, i.e. this context is not the outermost
    // one.
    bool wasRunningDeferred() const { return m_shouldRunDeferred.has_value(); }

private:
    BaseLayout& m_layout;
    Value m_context;
    Value m_parent;
    Value m_delegate;
    std::optional<bool> m_shouldRunDeferred;
    bool m_targetRestored = false;
};

runtime::Class& BaseLayout::classObject()
{
    // The lambda runs once; the module is defined before the class that lives inside it.
    static runtime::Class& type = []() -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("Trellis");
        return rt.defineClass("Trellis::BaseLayout");
    }();
    return type;
}

BaseLayout::BaseLayout(runtime::Class& cls, Value options)
    : runtime::Object(cls)
    , m_layoutState("initial")
{
    initializeOptions(options);
}

void BaseLayout::initializeOptions(const Value& options)
{
    // Only a dictionary is read; any other options value, nil included, leaves the preset root
    // nil.
    if (options.isDictionary())
        m_presetRoot = options.asDictionary().get(Value::symbol("root"));
}

BaseLayout::~BaseLayout() = default;

void BaseLayout::setParentLayout(const std::shared_ptr<BaseLayout>& layout)
{
    // Weak link, so a delegate never keeps its layout alive. m_linked tells a delegate whose
    // layout is gone (lock fails) apart from one that was never linked.
    m_layout = layout;
    m_linked = layout != nullptr;
}

std::shared_ptr<BaseLayout> BaseLayout::sharedLayout() { return std::static_pointer_cast<BaseLayout>(shared_from_this()); }

std::shared_ptr<BaseLayout> BaseLayout::parentLayout()
{
    // An unlinked layout is its own parent.
    if (!m_linked)
        return sharedLayout();
    auto layout = m_layout.lock();
    // A linked delegate whose layout has expired raises, rather than falling back to itself with
    // an empty context.
    if (!layout)
        throw runtime::RuntimeError("The layout that " + toText() + " worked for is gone");
    return layout;
}

// True when unlinked or linked to itself. Otherwise the readers below forward to the parent
// layout, so context state lives on one layout.
bool BaseLayout::isParentLayout() const { return !m_linked || m_layout.lock().get() == this; }

bool BaseLayout::hasContext()
{
    if (!isParentLayout())
        return parentLayout()->hasContext();
    return !m_context.isNil();
}

Value BaseLayout::target()
{
    if (!isParentLayout())
        return parentLayout()->target();
    if (!m_context.isNil())
        return m_context;
    // Caches whatever the hook makes as the context; the base hook raises NoContext instead.
    m_context = createDefaultRootContext();
    return m_context;
}

Value BaseLayout::createDefaultRootContext() { raiseLayoutError(LayoutError::NoContext, kNoContextMessage); }

// Sent by name, so a subclass's own get_view answers the lookup.
Value BaseLayout::getView(const Value& id) { return self().send(Symbol("get_view"), {id}); }

Value BaseLayout::context(Value element, const Value& block)
{
    // Without a block nothing is opened: no delegate is made and no deferred blocks run.
    if (block.isNil())
        return element;
    // Forwarded before the symbol lookup, so the parent layout resolves the id.
    if (!isParentLayout())
        return parentLayout()->context(std::move(element), block);
    if (element.isSymbol())
        element = getView(element);
    if (element.isNil())
        throw runtime::ArgumentError("Cannot open a context on nil");
    // The same metadata dictionary keeps the element's delegate for later contexts on it.
    Value meta = ElementMetadata::of(element);

    ContextScope scope(*this);
    // Detects the outermost context. With context(a){ context(b){} }, a sees an empty saved flag
    // and sets true, so it will run the queue. b sees a value and sets false.
    m_shouldRunDeferred = !scope.wasRunningDeferred();
    // The wrapper holds the target that was current before this context opened.
    m_parent = Value(Parent::make(scope.savedContext()));
    m_context = element;
    runtime::Dictionary& fields = meta.asDictionary();
    Value key = Value::symbol("delegate");
    // The delegate is made once per element and stored. A nil or false entry makes a new one,
    // which is itself nil when no class is registered.
    if (!fields.get(key).truthy())
        fields.set(key, layoutFor(element.classOf()));
    m_layoutDelegate = fields.get(key);
    // Only a BaseLayout delegate is linked; it then forwards its target and queue reads to this
    // layout.
    if (auto delegate = m_layoutDelegate.pointerAs<BaseLayout>())
        delegate->setParentLayout(sharedLayout());

    block.call();

    // Restores the outer target before deferred blocks run, but m_shouldRunDeferred keeps its
    // value until the scope ends. Contexts opened by those blocks therefore see a value and do not
    // drain the queue themselves.
    scope.restoreTarget();
    if (*m_shouldRunDeferred)
        runDeferred(element);
    return element;
}

std::shared_ptr<BaseLayout> BaseLayout::deferred(Value element, Value block)
{
    // A falsy element means the current context. Queuing on the parent layout makes a delegate's
    // blocks wait for the outermost context.
    if (!element.truthy())
        element = m_context;
    auto layout = parentLayout();
    layout->addDeferredBlock(std::move(element), std::move(block));
    return layout;
}

BaseLayout& BaseLayout::addDeferredBlock(Value element, Value block)
{
    if (!element.truthy())
        element = m_context;
    // While a tree layout assigns its root and no context is open, the default root becomes the
    // block's element.
    if (!element.truthy() && assigningRoot())
        element = createDefaultRootContext();
    if (!element.truthy())
        raiseLayoutError(LayoutError::InvalidDeferred, "deferred must be run inside of a context");
    if (block.isNil())
        throw runtime::ArgumentError("Block required");
    // Appended, so runDeferred runs blocks first queued, first run.
    deferredBlocks().emplace_back(std::move(element), std::move(block));
    return *this;
}

std::vector<std::pair<Value, Value>>& BaseLayout::deferredBlocks()
{
    // The queue is made on demand; hasDeferredQueue tells an empty queue apart from no queue.
    if (!m_deferredBlocks)
        m_deferredBlocks.emplace();
    return *m_deferredBlocks;
}

void BaseLayout::truncateDeferred(std::size_t size)
{
    // Only shrinks; a size at or above the current count leaves the queue as it is.
    if (m_deferredBlocks && m_deferredBlocks->size() > size)
        m_deferredBlocks->resize(size);
}

void BaseLayout::runDeferred(const Value& top)
{
    // Blocks queued while this pass runs wait for the next pass.
    std::vector<std::pair<Value, Value>> pass;
    // Taking the queue and resetting it lets blocks queued by these contexts land in a fresh
    // queue, which is checked after the loop.
    if (m_deferredBlocks)
        pass = std::move(*m_deferredBlocks);
    m_deferredBlocks.reset();
    // Each block runs in its own context on its element; top is only passed on to the next pass.
    for (auto& [element, block] : pass)
        context(element, block);
    // Each pass that queued more blocks adds one level of recursion.
    if (m_deferredBlocks)
        runDeferred(top);
}

// --- Resolution of style calls ------------------------------------------------------

std::optional<Symbol> answeringName(const Value& object, std::string_view name)
{
    // Tried in order: the name as is, then with one trailing colon ("title" -> "title:"), then for
    // "title=" the setter form made by setterName.
    Symbol exact(name);
    if (object.respondsTo(exact))
        return exact;
    Symbol withColon(std::string(name) + ":");
    if (object.respondsTo(withColon))
        return withColon;
    // Requiring size > 1 keeps a lone "=" from becoming an empty setter base.
    if (name.size() > 1 && name.back() == '=') {
        Symbol setter(setterName(name.substr(0, name.size() - 1)));
        if (object.respondsTo(setter))
            return setter;
    }
    return std::nullopt;
}

Value callByName(const Value& object, std::string_view name, const Arguments& args, const Value& block)
{
    auto answering = answeringName(object, name);
    // Falls back to the bare name, so the object's own missing-operation error reports what was
    // called.
    return object.send(answering ? *answering : Symbol(name), span(args), block);
}

BaseLayout::Form BaseLayout::selectorVersion(std::string_view name, const Arguments& args)
{
    std::string selector;
    // The keyword form needs exactly two arguments, the second a non-empty dictionary.
    bool keywords = args.size() == 2 && args[1].isDictionary() && !args[1].asDictionary().empty();
    // A name with two or more colons is already a selector and is used unchanged.
    if (colons(name) > 1) {
        selector = name;
    } else if (keywords) {
        // E.g. "setTitle" with args [t, {forState: s}] gives "setTitle:forState:" and, below, the
        // arguments [t, s].
        selector = std::string(name) + ":";
        for (const Value& key : args[1].asDictionary().keys())
            selector += key.toText() + ":";
    } else {
        // Zero or one colon and no keywords means there is no selector form.
        return {std::nullopt, {}};
    }
    // Dictionary values follow the first argument in the order values() yields them; arguments
    // after the second are not passed.
    if (args.size() >= 2 && args[1].isDictionary()) {
        Arguments spread {args[0]};
        for (const Value& value : args[1].asDictionary().values())
            spread.push_back(value);
        return {selector, spread};
    }
    return {selector, args};
}

std::pair<std::string, Arguments> BaseLayout::plainVersion(std::string_view name, const Arguments& args)
{
    // "setTitle:forState:" with [t, s] gives "setTitle" with [t, {forState: s}]; "title:" gives
    // "title" with the arguments unchanged.
    std::size_t count = colons(name);
    if (count > 1) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        // The <= lets a trailing colon produce a final empty part, which is dropped below.
        while (start <= name.size()) {
            std::size_t end = name.find(':', start);
            if (end == std::string_view::npos)
                end = name.size();
            parts.emplace_back(name.substr(start, end - start));
            start = end + 1;
        }
        while (!parts.empty() && parts.back().empty())
            parts.pop_back();
        std::string plain = parts.empty() ? std::string() : parts.front();
        // A call already in keyword style keeps its arguments.
        if (args.size() >= 2 && args[1].isDictionary())
            return {plain, args};
        Value keywords = Value::dictionary();
        // Part i is keyed to argument i. Missing arguments become nil, and arguments beyond the
        // parts are not passed.
        for (std::size_t i = 1; i < parts.size(); ++i)
            keywords.asDictionary().set(Value::symbol(parts[i]), i < args.size() ? args[i] : Value());
        return {plain, {args.empty() ? Value() : args[0], keywords}};
    }
    if (count == 1)
        return {std::string(name.substr(0, name.find(':'))), args};
    return {std::string(name), args};
}

Value BaseLayout::apply(std::string_view name, const Arguments& args, const Value& block)
{
    Value t;
    try {
        // Only NoContext becomes NoMethodError, so a style call with no open context reads as an
        // undefined method on the layout; other errors propagate.
        t = target();
    } catch (const runtime::Exception& error) {
        if (!error.isA(layoutErrorClass(LayoutError::NoContext)))
            throw;
        throw runtime::NoMethodError("undefined method `" + std::string(name) + "' for "
                                         + runtime::Runtime::instance().describeReceiver(self()),
                                     Value::symbol(name));
    }
    if (name.empty())
        raiseLayoutError(LayoutError::Apply, "Cannot apply \"\" to instance of " + className(t));
    auto [selector, selectorArgs] = selectorVersion(name, args);
    auto [plain, plainArgs] = plainVersion(name, args);

    Value delegate = m_layoutDelegate;
    // Made lazily for the target's class and kept in m_layoutDelegate until the enclosing context
    // restores the field.
    if (delegate.isNil()) {
        delegate = layoutFor(t.classOf());
        m_layoutDelegate = delegate;
    }
    if (auto layout = delegate.pointerAs<BaseLayout>()) {
        // Linked to this layout's parent, so nested delegates all forward to the same layout.
        layout->setParentLayout(parentLayout());
        if (selector)
            if (auto answering = answeringName(delegate, *selector))
                return delegate.send(*answering, span(selectorArgs), block);
        if (auto answering = answeringName(delegate, plain))
            return delegate.send(*answering, span(plainArgs), block);
    }
    // With a block, the call's result becomes the element of a new context.
    if (block.truthy())
        return applyWithContext(name, args, block);
    return applyWithTarget(name, args);
}

Value BaseLayout::applyWithContext(std::string_view name, const Arguments& args, const Value& block)
{
    auto [selector, selectorArgs] = selectorVersion(name, args);
    auto [plain, plainArgs] = plainVersion(name, args);
    Value t = target();
    if (selector)
        if (auto answering = answeringName(t, *selector))
            return context(t.send(*answering, span(selectorArgs)), block);
    if (auto answering = answeringName(t, plain))
        return context(t.send(*answering, span(plainArgs)), block);
    // E.g. "background_color" is retried under platformMethodName's form; a name with no
    // underscore raises Apply instead.
    if (plain.find('_') != std::string::npos)
        return apply(platformMethodName(plain), args, block);
    raiseLayoutError(LayoutError::Apply, "Cannot apply " + Value(plain).inspect() + " to instance of " + className(t));
}

Value BaseLayout::applyWithTarget(std::string_view name, const Arguments& args, const Value& block)
{
    auto [selector, selectorArgs] = selectorVersion(name, args);
    auto [plain, plainArgs] = plainVersion(name, args);
    Value t = target();
    std::string plainSetter = setterName(plain);
    // Order matters: selector form, plain getter only without arguments, selector setter, plain
    // setter, assignment form, plain with any arguments, appearance class, platform name, then a
    // bare send.
    if (selector)
        if (auto answering = answeringName(t, *selector))
            return t.send(*answering, span(selectorArgs), block);
    if (args.empty())
        if (auto answering = answeringName(t, plain))
            return t.send(*answering, span(plainArgs), block);
    if (selector)
        if (auto answering = answeringName(t, setterName(*selector)))
            return t.send(*answering, span(selectorArgs), block);
    // The setter forms receive the original args, not plainArgs.
    if (auto answering = answeringName(t, plainSetter))
        return t.send(*answering, span(args), block);
    if (auto answering = answeringName(t, plain + "="))
        return t.send(*answering, span(args), block);
    if (auto answering = answeringName(t, plain))
        return t.send(*answering, span(plainArgs), block);
    // Instances of appearance subclasses get the setter sent by name even though answeringName
    // found nothing.
    if (t.classOf().isSubclassOf(appearanceClass()))
        return callByName(t, plainSetter, args, block);
    // The retry uses the full name, not the plain one.
    if (name.find('_') != std::string_view::npos)
        return apply(platformMethodName(name), args, block);
    // Nothing answers: the target's own missing-operation error names the setter form.
    return t.send(Symbol(plainSetter), span(args), block);
}

Value BaseLayout::guardedCall(std::string_view name, const Arguments& args, const Value& block)
{
    // The guard flag lives in the target's metadata under a key per name, so it is per element and
    // per name.
    Value meta = ElementMetadata::of(target());
    Value key(std::string("trellis_is_calling_") + std::string(name));
    // On re-entry for the same element and name, resolution skips apply and its delegate and goes
    // straight to the target, which ends the recursion.
    if (meta.asDictionary().get(key).truthy())
        return block.truthy() ? applyWithContext(name, args, block) : applyWithTarget(name, args);
    meta.asDictionary().set(key, true);
    // Clears the flag on return or throw by setting false, which reads the same as absent to the
    // check above.
    struct Clear {
        Value meta;
        Value key;
        ~Clear() { meta.asDictionary().set(key, false); }
    } clear {meta, key};
    return apply(name, args, block);
}

const std::vector<std::string>& BaseLayout::guardedNames()
{
    // Built once, in the definition order the header promises.
    static const std::vector<std::string> names = {
        // Accessibility compatibility names.
        "accessibilityActivationPoint", "accessibilityElementsHidden", "accessibilityFrame", "accessibilityHint",
        "accessibilityLabel", "accessibilityLanguage", "accessibilityPath", "accessibilityTraits",
        "accessibilityValue", "accessibilityViewIsModal", "isAccessibilityElement",
        "shouldGroupAccessibilityChildren",
        // Frame-helper compatibility names.
        "adjust", "frame", "left", "right", "up", "down", "origin", "thinner", "wider", "shorter", "taller", "size",
        "center", "shadow", "tree", "root", "restore", "blink"};
    return names;
}

// --- The delegate registry ------------------------------------------------------------

void BaseLayout::registerTargets(runtime::Class& layoutClass, runtime::Class& elementClass)
{
    Registry& r = registry();
    // A layout class that registers again overwrites its element class. A different layout
    // claiming an element class already taken logs a warning and then replaces the earlier one.
    r.targets[&layoutClass] = &elementClass;
    auto existing = r.delegates.find(&elementClass);
    if (existing != r.delegates.end() && existing->second != &layoutClass)
        platform::Log::write("WARNING!  The class \u201c" + elementClass.inspect()
                             + "\u201d was registered with the layout class \u201c" + existing->second->inspect()
                             + "\u201d");
    r.delegates[&elementClass] = &layoutClass;
}

runtime::Class* BaseLayout::targetsOf(const runtime::Class& layoutClass)
{
    Registry& r = registry();
    // Walks up from the layout class and stops at BaseLayout itself, so a subclass inherits its
    // ancestor's target class.
    for (const runtime::Class* c = &layoutClass; c && c != &classObject(); c = c->superclass()) {
        auto it = r.targets.find(c);
        if (it != r.targets.end())
            return it->second;
    }
    return nullptr;
}

runtime::Class* BaseLayout::memoize(runtime::Class& elementClass)
{
    Registry& r = registry();
    auto known = r.memo.find(&elementClass);
    // A cached nullptr is not trusted and the walk runs again, so a class registered later is
    // found.
    if (known != r.memo.end() && known->second)
        return known->second;
    // E.g. a subclass of a registered element class reaches the registered ancestor, and the
    // delegate is cached for both classes.
    for (const runtime::Class* c = &elementClass; c; c = c->superclass()) {
        auto it = r.delegates.find(c);
        if (it != r.delegates.end()) {
            r.memo[c] = it->second;
            r.memo[&elementClass] = it->second;
            return it->second;
        }
    }
    r.memo[&elementClass] = nullptr;
    return nullptr;
}

std::vector<std::pair<runtime::Class*, runtime::Class*>> BaseLayout::targetKlasses()
{
    std::vector<std::pair<runtime::Class*, runtime::Class*>> entries;
    // Listed in map order, by class pointer, not in registration order.
    for (const auto& [element, layout] : registry().delegates)
        entries.emplace_back(const_cast<runtime::Class*>(element), layout);
    return entries;
}

Value BaseLayout::layoutFor(runtime::Class& elementClass)
{
    runtime::Class* delegateClass = memoize(elementClass);
    // Each call makes a new delegate instance; context stores the one it makes in the element's
    // metadata.
    return delegateClass ? delegateClass->newInstance() : Value();
}

} // namespace qw::layout

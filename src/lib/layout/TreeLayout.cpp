/*
 * Builds and queries a tree of elements for a layout. The first view() call runs buildView, which
 * sends `layout` to the layout's object while m_assignRoot allows a single `root`. root, add and
 * create all pass through initializeElement, which turns classes and child tree layouts into
 * elements and records named ones in m_elements, and then through styleAndContext, which runs the
 * owner's `<id>_style` method and the given block in the element's context. Lookups, sibling
 * searches, forget and remove called on a delegate forward to the tree it works for, and
 * reapplyAll reruns the style methods with the layout state set to kReapply.
 */
#include "lib/layout/TreeLayout.h"

#include "lib/layout/ConstraintsTarget.h"
#include "lib/layout/ElementMetadata.h"
#include "lib/layout/LayoutError.h"
#include "lib/layout/ViewTree.h"
#include "platform/foundation/Log.h"
#include "platform/views/View.h"
#include "runtime/ArgumentError.h"
#include "runtime/NoMethodError.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

namespace qw::layout {

using runtime::Symbol;

namespace {

// isReapplying and isInitial compare layoutState against these; reapplyAll sets kReapply and puts
// back kInitial when it finishes.
const Symbol kReapply("reapply");
const Symbol kInitial("initial");

// Used as a test in initializeElement and treeElement, where an empty pointer means the value is
// not a tree layout.
std::shared_ptr<TreeLayout> treeLayoutOf(const Value& value) { return value.pointerAs<TreeLayout>(); }

// The tree layout a delegate works for.
std::shared_ptr<TreeLayout> owningTree(const std::shared_ptr<BaseLayout>& layout)
{
    auto tree = std::dynamic_pointer_cast<TreeLayout>(layout);
    if (!tree)
        throw runtime::RuntimeError(layout->toText() + " builds no tree");
    return tree;
}

bool isTreeLayoutClass(const Value& value)
{
    // Only strict subclasses count: TreeLayout's own class fails here and falls to the plain class
    // branch of initializeElement, where its new instance becomes the element itself.
    auto* cls = value.isObject() ? dynamic_cast<runtime::Class*>(&value.asObject()) : nullptr;
    return cls && cls != &TreeLayout::classObject() && cls->isSubclassOf(TreeLayout::classObject());
}

} // namespace

runtime::Class& TreeLayout::classObject()
{
    // A function-local static, so the class is defined once, on first call, as a subclass of
    // BaseLayout's class.
    static runtime::Class& type = runtime::Runtime::instance().defineClass("Trellis::TreeLayout", &BaseLayout::classObject());
    return type;
}

TreeLayout::TreeLayout(runtime::Class& cls, Value options)
    : BaseLayout(cls, std::move(options))
{
}

// --- Building ---------------------------------------------------------------------------

Value TreeLayout::view()
{
    // A delegate has no tree of its own and answers its owning tree's root.
    if (!isParentLayout())
        return owningTree(parentLayout())->view();
    if (isBuilt())
        return m_viewIsWeak ? Value(m_weakView.lock()) : m_view;
    // m_building is true only during buildView; asking for the view inside `layout` before root
    // has set m_view would otherwise start a second build.
    if (m_building)
        throw runtime::RuntimeError("The view of " + toText() + " was asked for inside `layout` before its root exists");
    return buildView();
}

TreeLayout& TreeLayout::build()
{
    view();
    return *this;
}

bool TreeLayout::isBuilt() const { return m_viewIsWeak ? !m_weakView.expired() : !m_view.isNil(); }

Value TreeLayout::defaultRoot()
{
    // Raised as an undefined method, so a layout with no default_root of its own has to name its
    // root.
    throw runtime::NoMethodError("undefined method `default_root' for "
                                     + runtime::Runtime::instance().describeReceiver(self()),
                                 Value::symbol("default_root"));
}

Value TreeLayout::buildView()
{
    // A build that throws leaves no half-open state behind: the duty to run deferred
    // blocks, the root switch and the context go back, and the blocks it queued are
    // dropped, so that later contexts work as before.
    struct Scope {
        TreeLayout& layout;
        std::optional<bool> savedShouldRun;
        std::size_t queued;
        bool done = false;
        ~Scope()
        {
            layout.m_building = false;
            if (done)
                return;
            layout.shouldRunDeferred() = savedShouldRun;
            layout.m_assignRoot = false;
            layout.setOwnContext(Value());
            layout.truncateDeferred(queued);
        }
    } scope {*this, shouldRunDeferred(), hasDeferredQueue() ? deferredBlocks().size() : 0};

    m_building = true;
    m_assignRoot = true;
    shouldRunDeferred() = true;
    // Sent through the runtime, so a `layout` defined by name or in a subclass is the one that
    // runs.
    self().send(Symbol("layout"));

    // root clears m_assignRoot, so a still-true value means `layout` never made a root and the
    // default one is created now.
    if (!isBuilt()) {
        if (m_assignRoot.value_or(false))
            createDefaultRootContext();
        else
            platform::Log::write("Warning! No root view was set in TreeLayout#layout. Did you mean to call `root`?");
    }
    Value rootElement = m_view;
    runDeferred(rootElement);

    // The success path restores the same state as Scope but keeps the deferred queue, which
    // runDeferred has already handled; done then limits the destructor to clearing m_building.
    shouldRunDeferred() = scope.savedShouldRun;
    m_assignRoot = false;
    setOwnContext(Value());
    scope.done = true;
    // With a preset root, the root is then held only weakly and isBuilt follows whether that
    // object still exists.
    if (!presetRoot().isNil() && rootElement.isObject()) {
        m_weakView = rootElement.objectPointer();
        m_viewIsWeak = true;
        m_view = Value();
        clearPresetRoot();
    }
    return rootElement;
}

Value TreeLayout::createDefaultRootContext()
{
    // Outside the root-assigning phase of a build there is no context to make, so this raises
    // NoContext.
    if (!m_assignRoot.value_or(false))
        raiseLayoutError(LayoutError::NoContext, kNoContextMessage);
    // default_root is sent by name so subclass definitions apply; a preset root takes its place
    // when there is one.
    Value made = root(presetRoot().isNil() ? self().send(Symbol("default_root")) : presetRoot());
    setOwnContext(made);
    return made;
}

Value TreeLayout::root(Value element, Value id, Value block)
{
    if (isBuilt())
        raiseLayoutError(LayoutError::ContextConflict, "Already created the root view");
    if (!m_assignRoot.value_or(false))
        raiseLayoutError(LayoutError::InvalidRoot,
                         "You should only create a 'root' view from inside the 'layout' method (use 'create' elsewhere)");
    // Cleared before the element is made, so even a failing call consumes the one root allowed per
    // build.
    m_assignRoot = false;
    // A symbol first argument is the id: root(:main) names the default or preset root :main.
    if (element.isSymbol()) {
        id = element;
        element = presetRoot().isNil() ? self().send(Symbol("default_root")) : presetRoot();
    } else if (!presetRoot().isNil() && !(element == presetRoot())) {
        raiseLayoutError(LayoutError::ContextConflict, "Already created the root view");
    }
    m_view = initializeElement(element, id);
    if (block.truthy() && !ownContext().isNil())
        raiseLayoutError(LayoutError::ContextConflict, "Already in a context");
    styleAndContext(m_view, id, block);
    return m_view;
}

Value TreeLayout::add(Value element, Value id, Value block)
{
    target();
    // Without a current context, add first makes the default root the context, which raises
    // NoContext outside the root-assigning phase of a build.
    if (ownContext().isNil())
        createDefaultRootContext();
    Value made = initializeElement(element, id);
    apply("add_child", {made});
    styleAndContext(made, id, block);
    return made;
}

Value TreeLayout::create(Value element, Value id, Value block)
{
    // Unlike add, create attaches nothing to the tree; the element is only made, named and styled.
    Value made = initializeElement(element, id);
    styleAndContext(made, id, block);
    return made;
}

Value TreeLayout::initializeElement(Value element, const Value& id)
{
    std::shared_ptr<TreeLayout> child;
    Value made;
    // Order matters: a tree layout subclass is instantiated and built, any other class is
    // instantiated, an existing tree layout gives its root, and anything else is used as given.
    if (isTreeLayoutClass(element)) {
        Value instance = dynamic_cast<runtime::Class&>(element.asObject()).newInstance();
        child = treeLayoutOf(instance);
        made = child->view();
    } else if (element.isObject() && dynamic_cast<runtime::Class*>(&element.asObject())) {
        made = dynamic_cast<runtime::Class&>(element.asObject()).newInstance();
    } else if ((child = treeLayoutOf(element))) {
        made = child->view();
    } else {
        made = element;
    }
    // A child layout is named by the layout value, not by its root, and kept in m_childLayouts so
    // reapplyAll reaches it.
    if (child) {
        if (!id.isNil())
            nameElement(Value(child), id);
        m_childLayouts.push_back(child);
    } else if (!id.isNil()) {
        nameElement(made, id);
    }
    return made;
}

Value TreeLayout::nameElement(const Value& element, const Value& id)
{
    // The id is recorded on the element's metadata as well as in the layout's table.
    ElementMetadata::appendId(element, id);
    runtime::Dictionary& table = m_elements.asDictionary();
    Value list = table.get(id);
    // Each id maps to a list in naming order, which is why get answers the first element with that
    // id and last the most recent one.
    if (!list.isList() || list.asList().empty()) {
        list = Value::list();
        table.set(id, list);
    }
    list.asList().push(element);
    return list;
}

Value TreeLayout::styleAndContext(const Value& element, const Value& id, const Value& block)
{
    // An id of :title gives "title_style"; a nil id gives "_style".
    std::string styleName = (id.isNil() ? std::string() : id.toText()) + "_style";
    std::shared_ptr<BaseLayout> owner = parentLayout();
    Value ownerValue = owner->self();
    bool hasStyle = ownerValue.respondsTo(Symbol(styleName));
    // With no style method and no block nothing runs and no context is entered.
    if (!hasStyle && !block.truthy())
        return Value();
    Value body = Value::block(
        [ownerValue, styleName, hasStyle, block](runtime::Args) {
            if (hasStyle)
                ownerValue.send(Symbol(styleName));
            if (block.truthy())
                block.call();
            return Value();
        },
        0);
    return owner->context(element, body);
}

// --- Lookups ------------------------------------------------------------------------------

Value TreeLayout::all(const Value& id)
{
    if (!isParentLayout())
        return owningTree(parentLayout())->all(id);
    // An unknown id answers a new empty list, which is not stored in the table.
    const Value* list = m_elements.asDictionary().find(id);
    return list && list->isList() ? *list : Value::list();
}

Value TreeLayout::get(const Value& id)
{
    Value list = all(id);
    return list.asList().empty() ? Value() : list.asList()[0];
}

Value TreeLayout::last(const Value& id)
{
    Value list = all(id);
    return list.asList().empty() ? Value() : list.asList().items().back();
}

Value TreeLayout::nth(const Value& id, std::int64_t position)
{
    Value list = all(id);
    auto size = static_cast<std::int64_t>(list.asList().size());
    // Negative positions count from the end: with 3 entries, -1 gives index 2, while -4 gives -1
    // and answers nil.
    if (position < 0)
        position += size;
    if (position < 0 || position >= size)
        return Value();
    return list.asList()[static_cast<std::size_t>(position)];
}

Value TreeLayout::treeElement(const Value& entry)
{
    // Lookups that answer views resolve a child layout entry to its root.
    if (auto child = treeLayoutOf(entry))
        return child->view();
    return entry;
}

Value TreeLayout::getView(const Value& id) { return treeElement(get(id)); }
Value TreeLayout::lastView(const Value& id) { return treeElement(last(id)); }
Value TreeLayout::nthView(const Value& id, std::int64_t position) { return treeElement(nth(id, position)); }

Value TreeLayout::allViews(const Value& id)
{
    Value views = Value::list();
    for (const Value& entry : all(id).asList())
        views.asList().push(treeElement(entry));
    return views;
}

bool TreeLayout::isMember(const Value& id, const Value& element)
{
    for (const Value& entry : all(id).asList())
        if (treeElement(entry) == element)
            return true;
    return false;
}

namespace {

// A starting element: an id given as text is looked up, a constraints block stands for
// its view.
Value startingElement(TreeLayout& layout, Value from)
{
    // An id given as text is looked up as a symbol, so "title" means get(:title).
    if (from.isText())
        from = layout.get(Value::symbol(from.asText()));
    if (auto target = from.pointerAs<ConstraintsTarget>())
        from = target->view() ? Value(target->view()) : Value();
    return from;
}

} // namespace

Value TreeLayout::next(const Value& id, Value from)
{
    if (!isParentLayout())
        return owningTree(parentLayout())->next(id, std::move(from));
    // An id with no entries answers nil before the starting element is even resolved.
    if (all(id).asList().empty())
        return Value();
    from = startingElement(*this, std::move(from));
    bool passed = false;
    // passed is set only after the membership check, so the starting element itself is never
    // answered; if it is not among the siblings, nil results.
    for (const Value& sibling : siblingsOf(from)) {
        if (passed && isMember(id, sibling))
            return sibling;
        if (sibling.identical(from))
            passed = true;
    }
    return Value();
}

Value TreeLayout::prev(const Value& id, Value from)
{
    if (!isParentLayout())
        return owningTree(parentLayout())->prev(id, std::move(from));
    if (all(id).asList().empty())
        return Value();
    from = startingElement(*this, std::move(from));
    Value found;
    // Answers the last member before the starting element; if that element is never met, the last
    // member among all siblings.
    for (const Value& sibling : siblingsOf(from)) {
        if (sibling.identical(from))
            break;
        if (isMember(id, sibling))
            found = sibling;
    }
    return found;
}

Value TreeLayout::nearest(const Value& id, Value from)
{
    if (!isParentLayout())
        return owningTree(parentLayout())->nearest(id, std::move(from));
    if (all(id).asList().empty())
        return Value();
    from = startingElement(*this, std::move(from));
    return nearestTo(from, [&](const Value& element) { return isMember(id, element); });
}

// --- Changing the table --------------------------------------------------------------------

Value TreeLayout::forget(const Value& id)
{
    if (!isParentLayout())
        return owningTree(parentLayout())->forget(id);
    Value forgotten;
    // The block captures by reference and fills forgotten, so the answer relies on context running
    // it before returning. Calling view() here also builds the layout first.
    context(view(), Value::block(
                        [&](runtime::Args) {
                            forgotten = all(id);
                            // A known id is kept with an empty list rather than deleted; an
                            // unknown one stays absent.
                            if (m_elements.asDictionary().contains(id))
                                m_elements.asDictionary().set(id, Value::list());
                            return Value();
                        },
                        0));
    return forgotten;
}

Value TreeLayout::remove(const Value& id)
{
    if (!isParentLayout())
        return owningTree(parentLayout())->remove(id);
    Value removed = forget(id);
    context(view(), Value::block(
                        [&](runtime::Args) {
                            // Each forgotten entry is resolved to its view, a child layout to its
                            // root, and detached with remove_child in the root's context.
                            for (const Value& entry : removed.asList())
                                apply("remove_child", {treeElement(entry)});
                            return Value();
                        },
                        0));
    return removed;
}

// --- Running the style methods again ------------------------------------------------------

TreeLayout& TreeLayout::reapplyAll()
{
    view();
    setLayoutState(kReapply);
    // The destructor puts the state back to kInitial even when a style method throws.
    struct Restore {
        TreeLayout& layout;
        ~Restore() { layout.setLayoutState(kInitial); }
    } restore {*this};
    // Style methods may name further elements; this pass styles those named before it.
    std::vector<std::pair<Value, std::vector<Value>>> named;
    // Keys and items are copied out first, so style methods that change the table cannot
    // invalidate this loop.
    for (const auto& entry : m_elements.asDictionary())
        if (entry.value.isList())
            named.emplace_back(entry.key, entry.value.asList().items());
    for (const auto& [id, entries] : named)
        for (const Value& entry : entries)
            styleAndContext(treeElement(entry), id);
    // Copied for the same reason, since reapplying a child may change m_childLayouts.
    auto children = m_childLayouts;
    for (const auto& child : children)
        child->reapplyAll();
    return *this;
}

TreeLayout& TreeLayout::reapply(const Value& block)
{
    if (block.isNil())
        throw runtime::ArgumentError("Block required");
    // The block runs only during reapplyAll's pass; initial below runs its block only while the
    // state is kInitial.
    if (isReapplying())
        block.call();
    return *this;
}

TreeLayout& TreeLayout::initial(const Value& block)
{
    if (block.isNil())
        throw runtime::ArgumentError("Block required");
    if (isInitial())
        block.call();
    return *this;
}

bool TreeLayout::isReapplying() const { return layoutState() == kReapply; }
bool TreeLayout::isInitial() const { return layoutState() == kInitial; }

} // namespace qw::layout

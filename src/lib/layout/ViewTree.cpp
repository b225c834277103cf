/*
 * Walks a tree of platform views, of layers, or of any objects answering superview and subviews,
 * and searches outward from an element for the nearest one a test accepts. parentOf and childrenOf
 * try the kinds in the same order: a platform View read directly, then an element whose class is
 * CALayer or below it through superlayer and sublayers, then anything answering superview and
 * subviews. siblingsOf and nearestTo are built only on those two, so a new kind of tree needs a
 * branch in both of them.
 */
#include "lib/layout/ViewTree.h"

#include "platform/views/View.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using runtime::Symbol;
using runtime::Value;

namespace {

bool isLayer(const Value& element)
{
    // Looked up once, on the first call; if there is no CALayer constant, or it is not a class, no
    // element ever counts as a layer.
    static const runtime::Class* layerClass = [] {
        auto found = runtime::Runtime::instance().constant("CALayer");
        return found && found->isObject() ? dynamic_cast<const runtime::Class*>(&found->asObject()) : nullptr;
    }();
    return layerClass && element.classOf().isSubclassOf(*layerClass);
}

// A non-list answer, such as nil from a layer without sublayers, gives no children.
std::vector<Value> listItems(const Value& list)
{
    if (!list.isList())
        return {};
    return list.asList().items();
}

// Where a search came from: nowhere, the element's parent, or one of its children.
enum class Origin { Start, Parent, Below };

Value search(const Value& element, Origin origin, const std::function<bool(const Value&)>& test)
{
    if (element.isNil())
        return Value();
    if (test(element))
        return element;
    Value parent = parentOf(element);
    // A top element searched from the start has no siblings or parent to visit, so it is treated
    // like one reached from above and stops once its subtree is searched.
    bool fromParent = origin == Origin::Parent || (origin == Origin::Start && parent.isNil());
    // Coming up from below skips the children: they were already searched as the siblings of the
    // element the search came from, along with their subtrees.
    if (origin == Origin::Start || fromParent) {
        for (const Value& child : childrenOf(element)) {
            Value found = search(child, Origin::Parent, test);
            if (!found.isNil())
                return found;
        }
    }
    if (fromParent)
        return Value();
    for (const Value& sibling : siblingsOf(element)) {
        // The element itself and its subtree were already searched, so only the other children of
        // the parent are visited here.
        if (sibling.identical(element))
            continue;
        Value found = search(sibling, Origin::Parent, test);
        if (!found.isNil())
            return found;
    }
    // Climbing one level: the parent is tested, then its own siblings, then the grandparent, until
    // an element without a parent ends the search with nil.
    return search(parent, Origin::Below, test);
}

} // namespace

Value parentOf(const Value& element)
{
    if (auto view = element.pointerAs<platform::View>())
        return view->superview() ? Value(view->superview()->sharedFromThis()) : Value();
    if (isLayer(element))
        return element.send(Symbol("superlayer"));
    if (element.respondsTo(Symbol("superview")))
        return element.send(Symbol("superview"));
    return Value();
}

std::vector<Value> childrenOf(const Value& element)
{
    if (auto view = element.pointerAs<platform::View>()) {
        std::vector<Value> children;
        for (const auto& child : view->subviews())
            children.emplace_back(child);
        return children;
    }
    if (isLayer(element))
        return listItems(element.send(Symbol("sublayers")));
    if (element.respondsTo(Symbol("subviews")))
        return listItems(element.send(Symbol("subviews")));
    return {};
}

std::vector<Value> siblingsOf(const Value& element)
{
    Value parent = parentOf(element);
    return parent.isNil() ? std::vector<Value>() : childrenOf(parent);
}

Value nearestTo(const Value& element, const std::function<bool(const Value&)>& test)
{
    return search(element, Origin::Start, test);
}

} // namespace qw::layout

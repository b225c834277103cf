#pragma once

#include <memory>
#include <vector>

#include "lib/layout/BaseLayout.h"
#include "runtime/Call.h"
#include "runtime/Class.h"

namespace qw::layout {

// A layout that builds a tree of elements: a root and children, named with element ids
// or not. `layout` declares the tree with `root` and `add`; the first `view` builds it,
// runs each named element's style method (the operation named after the id with "_style"
// appended) with the element as current target, and then the blocks deferred meanwhile.
// The element table keeps the named elements for `get` and the other lookups, and
// `reapply` runs the style methods again.
//
// Lookups and tree changes made on a layout delegate go to the layout it works for.
class TreeLayout : public BaseLayout {
public:
    explicit TreeLayout(runtime::Class& cls, Value options = Value());
    static runtime::Class& classObject();

    // The root; the first call builds the layout.
    Value view();
    // Builds the layout; answers it.
    TreeLayout& build();
    bool isBuilt() const;

    // The hook subclasses override (or define by name) to declare their tree.
    virtual void layout() { }
    // The root element when the layout names none; tree layouts that make roots define it.
    virtual Value defaultRoot();

    Value root(Value element, Value id = Value(), Value block = Value());
    Value add(Value element, Value id = Value(), Value block = Value());
    Value create(Value element, Value id = Value(), Value block = Value());
    Value initializeElement(Value element, const Value& id);
    Value nameElement(const Value& element, const Value& id);
    Value styleAndContext(const Value& element, const Value& id, const Value& block = Value());

    // Lookups by element id.
    Value get(const Value& id);
    Value last(const Value& id);
    Value all(const Value& id);
    Value nth(const Value& id, std::int64_t position);
    Value getView(const Value& id) override;
    Value lastView(const Value& id);
    Value nthView(const Value& id, std::int64_t position);
    Value allViews(const Value& id);
    const std::vector<std::shared_ptr<TreeLayout>>& childLayouts() const { return m_childLayouts; }
    Value elements() const { return m_elements; }

    // Sibling searches from an element (an element id given as text is looked up).
    Value next(const Value& id, Value from);
    Value prev(const Value& id, Value from);
    Value nearest(const Value& id, Value from);

    Value remove(const Value& id);
    Value forget(const Value& id);

    TreeLayout& reapplyAll();
    TreeLayout& reapply(const Value& block);
    TreeLayout& initial(const Value& block);
    bool isReapplying() const;
    bool isInitial() const;

    Value createDefaultRootContext() override;

    // Defines the style method of an element id (`<id>_style`) on a layout class, or its
    // `layout`, as a member function of the layout's C++ type.
    template <typename T>
    static void defineStyle(runtime::Class& cls, std::string_view id, void (T::*method)())
    {
        cls.define(std::string(id) + "_style", [method](const runtime::Call& call) {
            (call.selfAs<T>().*method)();
            return Value();
        });
    }

protected:
    friend struct RegistrationAccess;

    Value buildView();
    bool assigningRoot() const override { return m_assignRoot.value_or(false); }

private:
    // What a recorded entry stands for in the tree: a child layout's root, or the entry.
    static Value treeElement(const Value& entry);
    bool isMember(const Value& id, const Value& element);

    Value m_view;
    std::weak_ptr<runtime::Object> m_weakView;
    bool m_viewIsWeak = false;
    bool m_building = false;
    Value m_elements = Value::dictionary();
    std::vector<std::shared_ptr<TreeLayout>> m_childLayouts;
    std::optional<bool> m_assignRoot;
};

} // namespace qw::layout

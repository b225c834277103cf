/*
 * Collects a constraints block's Constraint objects for one view, then turns them into platform
 * constraints and installs each one on the view that should hold it. The class is defined once,
 * after the Trellis module is made sure to exist. add_constraints appends in call order.
 * apply_all_constraints walks that list in the same order, resolves each entry into its platform
 * constraints, places each through holderFor and answers those it installed. Equality and hashing
 * defer to the view, so a target and its view compare equal and hash alike.
 */
#include "lib/layout/ConstraintsTarget.h"

#include <unordered_set>

#include "lib/layout/LayoutError.h"
#include "platform/views/View.h"
#include "runtime/Exception.h"
#include "runtime/Runtime.h"

namespace qw::layout {

using platform::View;


runtime::Class& ConstraintsTarget::classObject()
{
    static runtime::Class& type = []() -> runtime::Class& {
        auto& rt = runtime::Runtime::instance();
        rt.defineModule("Trellis");
        return rt.defineClass("Trellis::ConstraintsTarget");
    }();
    return type;
}

std::shared_ptr<ConstraintsTarget> ConstraintsTarget::make(std::shared_ptr<View> view)
{
    return std::make_shared<ConstraintsTarget>(classObject(), std::move(view));
}

ConstraintsTarget::ConstraintsTarget(runtime::Class& cls, std::shared_ptr<View> view)
    : runtime::Object(cls)
    , m_view(std::move(view))
{
}

void ConstraintsTarget::add_constraints(const std::vector<std::shared_ptr<Constraint>>& constraints)
{
    m_constraints.insert(m_constraints.end(), constraints.begin(), constraints.end());
}

View& ConstraintsTarget::holderFor(const platform::LayoutConstraint& constraint)
{
    std::shared_ptr<View> first = constraint.firstItem();
    std::shared_ptr<View> second = constraint.secondItem();
    if (!second)
        return *first;
    // Collect the first item and all of its superviews. Walking up from the second item, the first
    // view found in that set is the nearest common ancestor. For example, take a button in a box
    // inside a window's view and a label directly in that view: the walk from the label meets the
    // window's view at once.
    std::unordered_set<const View*> ancestors;
    for (const View* view = first.get(); view; view = view->superview())
        ancestors.insert(view);
    for (View* view = second.get(); view; view = view->superview())
        if (ancestors.contains(view))
            return *view;
    // Reached only when the two superview chains share no view; the message names both views by
    // their text form.
    raiseLayoutError(LayoutError::NoCommonAncestor,
                     "No common ancestors between " + first->self().toText() + " and " + second->self().toText());
}

Constraint::PlatformConstraints ConstraintsTarget::apply_all_constraints(const runtime::Value& layout,
                                                                        const std::shared_ptr<View>& view)
{
    Constraint::PlatformConstraints installed;
    for (const auto& constraint : m_constraints) {
        for (const auto& platformConstraint : constraint->resolveAll(layout, view)) {
            // Each constraint is installed before the next one is resolved. If holderFor raises,
            // the ones installed earlier stay in place and the list is not returned.
            holderFor(*platformConstraint).addConstraint(platformConstraint);
            installed.push_back(platformConstraint);
        }
    }
    return installed;
}

bool ConstraintsTarget::equals(const runtime::Object& other) const
{
    // Against another target only identity counts. Against any other object the target compares as
    // its view, and is unequal when it has no view.
    if (dynamic_cast<const ConstraintsTarget*>(&other))
        return this == &other;
    return m_view && m_view->equals(other);
}

// Hashes as its view, so a target and the view it equals land in the same bucket; with no view it
// falls back to Object's hash.
std::size_t ConstraintsTarget::hashCode() const { return m_view ? m_view->hashCode() : Object::hashCode(); }

} // namespace qw::layout

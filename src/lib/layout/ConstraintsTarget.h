#pragma once

#include <memory>
#include <vector>

#include "lib/layout/Constraint.h"
#include "runtime/Object.h"

namespace qw::platform {
class View;
}

namespace qw::layout {

// The element of one constraints block: the constrained view and the constraints that the
// block's statements made, in statement order. While the block runs it is the layout's
// current target, so the block's calls reach the constraint language; afterwards
// `apply_all_constraints` resolves them and installs each platform constraint on the
// nearest common ancestor of the views it relates.
//
// A target equals only itself among targets, and equals its own view.
class ConstraintsTarget : public runtime::Object {
public:
    static std::shared_ptr<ConstraintsTarget> make(std::shared_ptr<platform::View> view);
    ConstraintsTarget(runtime::Class& cls, std::shared_ptr<platform::View> view);

    static runtime::Class& classObject();

    // `initialize` of `new` by name.
    void initialize(std::shared_ptr<platform::View> view) { m_view = std::move(view); }

    const std::shared_ptr<platform::View>& view() const { return m_view; }
    const std::vector<std::shared_ptr<Constraint>>& constraints() const { return m_constraints; }
    void add_constraints(const std::vector<std::shared_ptr<Constraint>>& constraints);

    // Resolves every constraint (element ids looked up in `layout`, `self` and `superview`
    // meaning `view`) and installs the platform constraints in order; answers them all.
    // Throws Trellis::NoCommonAncestorError for two views in different trees, leaving the
    // platform constraints installed before that one in place.
    Constraint::PlatformConstraints apply_all_constraints(const runtime::Value& layout,
                                                          const std::shared_ptr<platform::View>& view);

    // The view that holds a platform constraint: the nearest common ancestor of its two
    // items, or its first item when it has one only.
    static platform::View& holderFor(const platform::LayoutConstraint& constraint);

    bool equals(const runtime::Object& other) const override;
    std::size_t hashCode() const override;

private:
    std::shared_ptr<platform::View> m_view;
    std::vector<std::shared_ptr<Constraint>> m_constraints;
};

} // namespace qw::layout

/*
 * Keeps one constraint solver in step with a view tree from call to call and writes its solution
 * into frames. layout runs up to three passes, stopping early at the first pass in which no pinned
 * view moved. It then hands each island root found by findIslands to a child engine of its own,
 * kept between calls. Each pass rebuilds its scratch sets, takes out the solver constraints and
 * items that went away, and updates ties and pins parents first. It then installs new constraints
 * through translate and add, adds edit variables and intrinsic-size constraints, suggests the
 * current frames and writes back the frames that changed. m_items and m_installed carry state
 * between passes, so unchanged views and constraints are not re-added.
 */
#include "platform/views/LayoutEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/views/View.h"

namespace qw::platform {

using solver::Constraint;
using solver::Expression;
using solver::Relation;
using solver::Strength;
using solver::Variable;

namespace {

// What keeps a view where it is on an axis its constraints leave free: below every
// priority a constraint can have. Where constraints leave a choice between moving a view
// and resizing one, the view moves.
constexpr Strength positionStay(1.0, 1e-3);
constexpr Strength sizeStay(1.0, 1e-2);

// Solutions come back with rounding noise; whole points stay whole.
double clean(double value)
{
    // Snaps to the nearest whole number when within 1e-6 of it, so 99.9999997 becomes 100. Adding
    // 0.0 turns a rounded -0.0 into 0.0, so -0.0000001 comes out as plain 0.
    double whole = std::round(value);
    return std::fabs(value - whole) < 1e-6 ? whole + 0.0 : value;
}

// Priorities outside 1…1000 are clamped first: 0 is taken as 1 and 1200 as 1000.
Strength strengthOf(double priority) { return Strength::from_priority(std::clamp(priority, 1.0, 1000.0)); }

} // namespace

// One view's solver state, made by itemFor and kept from pass to pass. It holds the variables, the
// ties to the superview's variables, the pins of a translating view, the edit variables of a free
// view and its intrinsic-size constraints. dropItem takes all of them out of the solver before the
// item is erased.
struct LayoutEngine::Item {
    std::weak_ptr<View> view;
    bool isRoot = false;
    Variable left, top, width, height;
    // The frame's origin in the superview's coordinates.
    Variable x, y;
    // left and top from the superview's and the origin.
    std::vector<Constraint> ties;
    // The superview and its flip state that the ties were built for; updateItem rebuilds the ties
    // when either differs.
    const View* parent = nullptr;
    bool parentFlipped = false;
    // Pinned views: left, top (root) or x, y (others), then width and height.
    std::optional<Constraint> pins[4];
    // The value each pin was made for, recorded even when adding the pin failed, so a failed pin
    // is not retried until the value changes. pass compares these values with the frames after
    // writing them.
    std::optional<double> pinned[4];
    // Free views: x, y, width and height are edit variables suggested their current values.
    bool editing = false;
    // NaN compares unequal to every value, so the first suggestion after the edit variables are
    // added sends all four values.
    double suggested[4] = {NAN, NAN, NAN, NAN};
    std::vector<Constraint> intrinsic;
    // The intrinsic width and height with the four priorities the intrinsic constraints were built
    // from; empty for a translating view.
    std::optional<std::array<double, 6>> intrinsicKey;

    // The root counts as translating, so it is always pinned; so does a view that no longer
    // exists.
    bool translating() const
    {
        if (isRoot)
            return true;
        auto v = view.lock();
        return !v || v->translatesAutoresizingMaskIntoConstraints();
    }
};

// What m_installed records for each installed LayoutConstraint, keyed by its address. It holds the
// generation and holder seen when the constraint went in; pass compares them to decide whether to
// take the constraint out and translate it again.
struct LayoutEngine::Installed {
    std::weak_ptr<LayoutConstraint> constraint;
    std::uint64_t generation = 0;
    const View* holder = nullptr;
    // Nothing while the constraint is left out as unsatisfiable.
    std::optional<Constraint> solved;
};

LayoutEngine::LayoutEngine() = default;
LayoutEngine::~LayoutEngine() = default;

std::size_t LayoutEngine::activeConstraintCount() const
{
    // Entries that were left out, or that could not be translated, stay in m_installed but are not
    // counted.
    return static_cast<std::size_t>(std::count_if(m_installed.begin(), m_installed.end(), [](auto& e) { return e.second.solved.has_value(); }));
}

void LayoutEngine::layoutTree(View& view)
{
    // Walks up to the view with no superview so that the whole tree is laid out; the engine lives
    // only for this call, so nothing is reused.
    View* top = &view;
    while (top->superview())
        top = top->superview();
    LayoutEngine engine;
    engine.layout(*top);
}

void LayoutEngine::reset()
{
    // Clearing m_islands destroys the island engines too, so the islands start afresh under the
    // new root.
    m_solver.reset();
    m_items.clear();
    m_installed.clear();
    m_islands.clear();
    m_islandRoots.clear();
    m_islandSet.clear();
}

void LayoutEngine::layout(View& root)
{
    // Roots are compared by address. A new root throws away every item and installed constraint,
    // because their variables were tied to the old tree.
    auto current = m_root.lock();
    if (current.get() != &root) {
        reset();
        m_root = root.sharedFromThis();
    }
    // Frames set by the pass can move pinned views (autoresizing); a second pass takes
    // their new frames in.
    for (int round = 0; round < 3; ++round)
        if (!pass(root))
            break;
    // Then the views that are laid out on their own, in the frames just set.
    for (auto it = m_islands.begin(); it != m_islands.end();) {
        // Engines of views that are no longer island roots after the last pass are destroyed; the
        // others keep their solvers.
        if (m_islandSet.count(it->first))
            ++it;
        else
            it = m_islands.erase(it);
    }
    // Island engines are marked m_isIsland, so their pass skips the constraints that relate only
    // to their root. They run after this engine has set its frames, so each island starts from its
    // final frame.
    for (View* island : m_islandRoots) {
        auto& engine = m_islands[island];
        if (!engine) {
            engine = std::make_unique<LayoutEngine>();
            engine->m_isIsland = true;
        }
        engine->layout(*island);
    }
}

void LayoutEngine::findIslands(View& root)
{
    m_islandRoots.clear();
    m_islandSet.clear();
    // For each constraint whose views are all in the tree: the views it touches (its
    // items and its holder) and their nearest common ancestor. A view strictly between a
    // touched view and that ancestor has a constraint reaching out of it ("open"); a view
    // above a touched view has constraints inside.
    std::unordered_set<const View*> open;
    std::unordered_set<const View*> inner;
    std::vector<const View*> path;
    for (View* v : m_order) {
        for (const auto& c : v->constraints()) {
            auto first = c->firstItem();
            auto second = c->secondItem();
            // Constraints with an item outside the tree, or with a second item that has gone, take
            // no part in the island search.
            if (!first || !m_inTree.count(first.get()) || (c->hasSecondItem() && (!second || !m_inTree.count(second.get()))))
                continue;
            // The holder v is the third touched view; a constraint with no second item leaves a
            // null in that slot, which is skipped below.
            const View* touched[3] = {first.get(), second.get(), v};
            // The common ancestor: the lowest view on the first item's path to the root
            // that is an ancestor-or-self of the others.
            path.clear();
            // path runs from the first item up to the topmost view, not only up to root.
            for (const View* p = touched[0]; p; p = p->superview())
                path.push_back(p);
            std::size_t lowest = 0;
            // Each further view climbs until it meets path at or above the current lowest index,
            // so the common ancestor can only move up. Example: for first item A the path is [A,
            // P, R]. The second item B, a subview of P, meets P at index 1, and the holder P also
            // meets at index 1, so common is P.
            for (const View* t : {touched[1], touched[2]}) {
                if (!t)
                    continue;
                for (const View* p = t; p; p = p->superview()) {
                    auto at = std::find(path.begin() + static_cast<std::ptrdiff_t>(lowest), path.end(), p);
                    if (at != path.end()) {
                        lowest = static_cast<std::size_t>(at - path.begin());
                        break;
                    }
                }
            }
            const View* common = path[std::min(lowest, path.size() - 1)];
            for (const View* t : touched) {
                if (!t)
                    continue;
                const View* p = t->superview();
                // Views strictly between t and common are marked open. When t is common itself,
                // nothing is marked open and the climb starts at its superview.
                for (; p && p != common && t != common; p = p->superview())
                    open.insert(p);
                // From common (or from t's superview) upward, every view is inner. The climb stops
                // at a view that is already inner, because that view's ancestors were inserted
                // with it. A constraint on one view alone therefore makes the view's superview
                // inner, not the view itself.
                for (; p && inner.insert(p).second; p = p->superview()) {
                }
            }
        }
    }
    // The lowest views that qualify (an island holds no other), subviews before their
    // parents: the constraints between islands stay with this engine.
    std::unordered_set<const View*> above;
    // m_order lists parents first, so walking it backwards sees every subview before its
    // superview. above collects the views that have a qualifying view below them, and such a view
    // is not an island even if it qualifies.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it) {
        View* v = *it;
        // An island root translates its mask, contains the views of at least one constraint, and
        // is crossed by none.
        const bool qualifies = v != &root && v->translatesAutoresizingMaskIntoConstraints() && inner.count(v) && !open.count(v);
        if (qualifies && !above.count(v)) {
            m_islandRoots.push_back(v);
            m_islandSet.insert(v);
        }
        if ((qualifies || above.count(v)) && v != &root)
            above.insert(v->superview());
    }
}

bool LayoutEngine::pass(View& root)
{
    // The tree and its installed constraints.
    m_order.clear();
    m_inTree.clear();
    m_needed.clear();
    m_valid.clear();
    // Subviews are pushed in reverse so that they pop in order, which makes m_order a depth-first
    // preorder with parents before children.
    std::vector<View*> stack{&root};
    while (!stack.empty()) {
        View* v = stack.back();
        stack.pop_back();
        m_order.push_back(v);
        m_inTree.insert(v);
        for (auto it = v->subviews().rbegin(); it != v->subviews().rend(); ++it)
            stack.push_back(it->get());
    }
    // What lies inside the views laid out on their own is theirs alone.
    findIslands(root);
    // The island roots stay in m_order and m_inTree and are laid out here as translating views;
    // only the views below them leave. Because parents come first, a view's parent is already
    // known to be inside when the view is seen.
    if (!m_islandSet.empty()) {
        std::vector<View*> kept;
        kept.reserve(m_order.size());
        std::unordered_set<const View*> inside;
        for (View* v : m_order) {
            const View* parent = v == &root ? nullptr : v->superview();
            if (parent && (inside.count(parent) || m_islandSet.count(parent))) {
                inside.insert(v);
                m_inTree.erase(v);
                continue;
            }
            kept.push_back(v);
        }
        m_order = std::move(kept);
    }
    // Marks a view and its ancestors up to root. It stops at the first view already needed, whose
    // ancestors were marked along with it.
    auto need = [&](const View* v) {
        while (v && m_needed.insert(v).second && v != &root)
            v = v->superview();
    };
    for (View* v : m_order) {
        // A view that does not translate its mask takes part even with no constraint, and so do
        // its ancestors.
        if (v != &root && !v->translatesAutoresizingMaskIntoConstraints())
            need(v);
        for (const auto& c : v->constraints()) {
            auto first = c->firstItem();
            auto second = c->secondItem();
            // Now that island interiors have left m_inTree, constraints reaching into an island
            // are skipped here; constraints held by views inside an island are not visited at all.
            if (!first || !m_inTree.count(first.get()) || (c->hasSecondItem() && (!second || !m_inTree.count(second.get()))))
                continue;
            // The root of an island: what relates to it alone is the engine above's.
            if (m_isIsland && v == &root && first.get() == &root && (!second || second.get() == &root))
                continue;
            m_valid.push_back(c);
            need(first.get());
            if (second)
                need(second.get());
        }
    }

    // Constraints that went or changed leave the solver.
    std::unordered_set<const LayoutConstraint*> valid;
    for (auto& c : m_valid)
        valid.insert(c.get());
    bool removed = false;
    for (auto it = m_installed.begin(); it != m_installed.end();) {
        auto c = it->second.constraint.lock();
        // A constraint that is gone, no longer valid, has a new generation or has moved to another
        // holder is taken out, so it is translated afresh below.
        bool keep = c && c.get() == it->first && valid.count(it->first) && c->generation() == it->second.generation
            && c->holder() == it->second.holder;
        if (keep) {
            ++it;
            continue;
        }
        if (it->second.solved)
            remove(*it->second.solved);
        // Any removal, even of a constraint that had been left out, lets the left-out constraints
        // be retried below.
        removed = true;
        it = m_installed.erase(it);
    }

    // Views that no longer take part.
    for (auto it = m_items.begin(); it != m_items.end();) {
        auto v = it->second->view.lock();
        // The item is dropped when its view is gone or no longer needed; its variables leave with
        // it.
        if (v && v.get() == it->first && m_needed.count(v.get())) {
            ++it;
            continue;
        }
        dropItem(*it->second);
        removed = true;
        it = m_items.erase(it);
    }

    // Views that take part, parents first: their ties and pins now, their preferences
    // after the constraints (which is much quicker to solve than the other way round).
    for (View* v : m_order)
        if (m_needed.count(v))
            updateItem(itemFor(*v, v == &root), *v);

    // New and changed constraints; after a removal, the ones left out get another chance.
    for (auto& c : m_valid) {
        if (m_installed.count(c.get()))
            continue;
        Installed entry;
        entry.constraint = c;
        entry.generation = c->generation();
        entry.holder = c->holder();
        // The entry is recorded even when translation or adding fails. A left-out constraint is
        // then retried only when it changes or after a removal, not on every pass.
        if (auto translated = translate(*c); translated && add(*translated, [&c] { return c->description(); }))
            entry.solved = *translated;
        m_installed.emplace(c.get(), std::move(entry));
    }
    if (removed) {
        for (auto& [key, entry] : m_installed) {
            if (entry.solved)
                continue;
            auto c = entry.constraint.lock();
            // Retried without logging, since the failure was reported when it first happened.
            if (auto translated = c ? translate(*c) : std::nullopt; translated && add(*translated, {}, false))
                entry.solved = *translated;
        }
    }
    for (View* v : m_order)
        if (m_needed.count(v))
            updatePreferences(*m_items.at(v), *v);

    // Free views stay where they are unless something moves them.
    for (View* v : m_order) {
        if (!m_needed.count(v))
            continue;
        Item& item = *m_items.at(v);
        if (!item.editing)
            continue;
        Rect f = v->frame();
        const double values[4] = {f.origin.x, f.origin.y, f.size.width, f.size.height};
        const Variable* vars[4] = {&item.x, &item.y, &item.width, &item.height};
        for (int i = 0; i < 4; ++i) {
            // Only changed values are suggested; the frame is in superview coordinates, matching x
            // and y.
            if (item.suggested[i] == values[i])
                continue;
            m_solver.suggest_value(*vars[i], values[i]);
            item.suggested[i] = values[i];
        }
    }

    // The solution into frames, parents first, so that a parent's autoresizing does not
    // undo its subviews' frames.
    m_solver.update_variables();
    for (View* v : m_order) {
        if (!m_needed.count(v))
            continue;
        Item& item = *m_items.at(v);
        if (!item.editing)
            continue;
        // Rounding noise is cleaned and negative sizes are raised to 0; setFrame is called only
        // when the frame really changes.
        Rect frame{clean(item.x.value()), clean(item.y.value()), std::max(0.0, clean(item.width.value())),
                   std::max(0.0, clean(item.height.value()))};
        if (frame != v->frame())
            v->setFrame(frame);
    }

    // Did a pinned view move meanwhile?
    for (View* v : m_order) {
        if (!m_needed.count(v))
            continue;
        Item& item = *m_items.at(v);
        if (item.editing)
            continue;
        Rect f = v->frame();
        // The root's origin is compared as 0, the value it was pinned to, so a moved root does not
        // start another pass.
        const double values[4] = {item.isRoot ? 0 : f.origin.x, item.isRoot ? 0 : f.origin.y, f.size.width, f.size.height};
        // The first difference returns true, and layout then runs another pass, which pins the new
        // frame.
        for (int i = 0; i < 4; ++i)
            if (item.pinned[i] != values[i])
                return true;
    }
    return false;
}

LayoutEngine::Item& LayoutEngine::itemFor(View& view, bool isRoot)
{
    // The item is created on first use. The variable names, built from the view's name, are what
    // the solver's own text shows in the log.
    auto& slot = m_items[&view];
    if (!slot) {
        slot = std::make_unique<Item>();
        slot->view = view.sharedFromThis();
        slot->isRoot = isRoot;
        std::string name = LayoutConstraint::viewName(view);
        slot->left.set_name(name + ".left");
        slot->top.set_name(name + ".top");
        slot->width.set_name(name + ".width");
        slot->height.set_name(name + ".height");
        slot->x.set_name(name + ".x");
        slot->y.set_name(name + ".y");
    }
    return *slot;
}

void LayoutEngine::updateItem(Item& item, View& view)
{
    if (!item.isRoot) {
        const View* parent = view.superview();
        bool flipped = parent->isFlipped();
        if (item.ties.empty() || parent != item.parent || flipped != item.parentFlipped) {
            // The pins go first so that the new ties meet no stale pin.
            unpin(item);
            for (auto& c : item.ties)
                remove(c);
            item.ties.clear();
            // The superview's item already exists: need() marked every ancestor of a needed view,
            // and pass updates the needed views in preorder, parents first.
            const Item& p = *m_items.at(parent);
            // left = parent.left + x.
            item.ties.push_back(Constraint(item.left - p.left - item.x, Relation::equal));
            // For a flipped superview y counts down, so top = parent.top + y. Otherwise y counts
            // up from the superview's bottom edge, so top = parent.top + parent.height − y −
            // height. With a parent 100 high, y 10 and height 20, top is parent.top + 70.
            if (flipped)
                item.ties.push_back(Constraint(item.top - p.top - item.y, Relation::equal));
            else
                item.ties.push_back(Constraint(item.top + item.height - p.top - p.height + item.y, Relation::equal));
            for (auto& c : item.ties)
                add(c, {});
            item.parent = parent;
            item.parentFlipped = flipped;
        }
    }

    if (item.translating()) {
        // A view that has gone back to translating gives up its edit variables before it is
        // pinned.
        if (item.editing) {
            for (const Variable* v : {&item.x, &item.y, &item.width, &item.height})
                m_solver.remove_edit_variable(*v);
            item.editing = false;
        }
        Rect f = view.frame();
        // The root pins left and top to 0, so every left and top is measured from the root's
        // top-left corner; other views pin their origin.
        const double values[4] = {item.isRoot ? 0 : f.origin.x, item.isRoot ? 0 : f.origin.y, f.size.width, f.size.height};
        pin(item, values);
    } else {
        // A free view drops the pins it had while translating; updatePreferences then gives it
        // edit variables.
        unpin(item);
    }
}

void LayoutEngine::updatePreferences(Item& item, View& view)
{
    // Edit variables are added once, when the view first becomes free. Resetting the suggestions
    // to NaN makes pass suggest all four current values next.
    if (!item.translating() && !item.editing) {
        m_solver.add_edit_variable(item.x, positionStay);
        m_solver.add_edit_variable(item.y, positionStay);
        m_solver.add_edit_variable(item.width, sizeStay);
        m_solver.add_edit_variable(item.height, sizeStay);
        item.editing = true;
        std::fill(std::begin(item.suggested), std::end(item.suggested), NAN);
    }
    updateIntrinsic(item, view);
}

void LayoutEngine::pin(Item& item, const double values[4])
{
    const Variable* vars[4] = {item.isRoot ? &item.left : &item.x, item.isRoot ? &item.top : &item.y, &item.width, &item.height};
    for (int i = 0; i < 4; ++i) {
        // An unchanged value keeps its pin, so a pass over a tree that has not changed leaves the
        // pins alone.
        if (item.pinned[i] == values[i])
            continue;
        if (item.pins[i])
            remove(*item.pins[i]);
        item.pins[i].reset();
        // The pin is the constraint var − value == 0.
        Constraint c(Expression(*vars[i]) - values[i], Relation::equal);
        if (add(c, {}))
            item.pins[i] = c;
        item.pinned[i] = values[i];
    }
}

void LayoutEngine::unpin(Item& item)
{
    // Clearing pinned as well makes the next call to pin re-add all four pins.
    for (int i = 0; i < 4; ++i) {
        if (item.pins[i])
            remove(*item.pins[i]);
        item.pins[i].reset();
        item.pinned[i].reset();
    }
}

void LayoutEngine::updateIntrinsic(Item& item, View& view)
{
    std::optional<std::array<double, 6>> key;
    if (!item.translating()) {
        Size size = view.intrinsicContentSize();
        key = std::array<double, 6>{size.width,
                                    size.height,
                                    view.contentHuggingPriority(LayoutOrientation::Horizontal),
                                    view.contentHuggingPriority(LayoutOrientation::Vertical),
                                    view.contentCompressionResistancePriority(LayoutOrientation::Horizontal),
                                    view.contentCompressionResistancePriority(LayoutOrientation::Vertical)};
    }
    // Unchanged size and priorities leave the constraints in place. A view that becomes
    // translating gets an empty key, which removes its intrinsic constraints below.
    if (key == item.intrinsicKey)
        return;
    for (auto& c : item.intrinsic)
        remove(c);
    item.intrinsic.clear();
    item.intrinsicKey = key;
    if (!key)
        return;
    const auto& k = *key;
    const Variable* dims[2] = {&item.width, &item.height};
    for (int axis = 0; axis < 2; ++axis) {
        double metric = k[axis];
        // A negative, NaN or infinite size on an axis gives that axis no intrinsic constraint.
        if (!(metric >= 0) || !std::isfinite(metric))
            continue;
        // Each axis gets two constraints: size ≤ metric at the hugging priority resists growing,
        // and size ≥ metric at the compression-resistance priority resists shrinking. An intrinsic
        // width of 80 with hugging 250 and resistance 750 gives width ≤ 80 at 250 and width ≥ 80
        // at 750.
        for (Constraint c : {Constraint(Expression(*dims[axis]) - metric, Relation::less_or_equal, strengthOf(k[2 + axis])),
                             Constraint(Expression(*dims[axis]) - metric, Relation::greater_or_equal, strengthOf(k[4 + axis]))}) {
            // The log text is built only if adding fails.
            auto what = [&view, &c, axis] {
                return LayoutConstraint::viewName(view) + (axis ? " intrinsic height " : " intrinsic width ") + c.to_string();
            };
            if (add(c, what))
                item.intrinsic.push_back(c);
        }
    }
}

void LayoutEngine::dropItem(Item& item)
{
    // Everything the item put into the solver comes out, so erasing the item leaves no constraint
    // on its variables.
    unpin(item);
    for (auto& c : item.ties)
        remove(c);
    item.ties.clear();
    if (item.editing)
        for (const Variable* v : {&item.x, &item.y, &item.width, &item.height})
            m_solver.remove_edit_variable(*v);
    item.editing = false;
    for (auto& c : item.intrinsic)
        remove(c);
    item.intrinsic.clear();
}

Expression LayoutEngine::attribute(const Item& item, LayoutAttribute a, const Item& holder) const
{
    // Positions are measured from the holder's left and top; widths and heights are not. Leading
    // and trailing are treated as left and right.
    switch (a) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
        return item.left - holder.left;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
        return item.left + item.width - holder.left;
    case LayoutAttribute::CenterX:
        return item.left + 0.5 * item.width - holder.left;
    case LayoutAttribute::Top:
        return item.top - holder.top;
    case LayoutAttribute::Bottom:
        return item.top + item.height - holder.top;
    case LayoutAttribute::CenterY:
        return item.top + 0.5 * item.height - holder.top;
    case LayoutAttribute::Baseline: {
        auto v = item.view.lock();
        // The baseline is the bottom edge raised by the view's baseline offset, or the bottom edge
        // itself if the view has gone.
        return item.top + item.height - holder.top - (v ? v->baselineOffsetFromBottom() : 0.0);
    }
    case LayoutAttribute::Width:
        return item.width;
    case LayoutAttribute::Height:
        return item.height;
    case LayoutAttribute::NotAnAttribute:
        break;
    }
    // NotAnAttribute gives an empty expression, which counts as 0.
    return Expression();
}

std::optional<Constraint> LayoutEngine::translate(const LayoutConstraint& c)
{
    auto first = c.firstItem();
    auto second = c.secondItem();
    const View* holderView = c.holder();
    // Every view the constraint names must have an item; otherwise the constraint is left out with
    // no log entry.
    if (!first || !holderView || !m_items.count(first.get()) || !m_items.count(holderView)
        || (second && !m_items.count(second.get())))
        return std::nullopt;
    const Item& holder = *m_items.at(holderView);
    Expression lhs = attribute(*m_items.at(first.get()), c.firstAttribute(), holder);
    // first relation multiplier × second + constant becomes first − (multiplier × second +
    // constant) with that relation. For example, a.width == 2 × b.width + 10 gives a.width −
    // 2·b.width − 10 == 0.
    Expression rhs = second ? c.multiplier() * attribute(*m_items.at(second.get()), c.secondAttribute(), holder) + c.constant()
                            : Expression(c.constant());
    // Any relation other than Equal and LessThanOrEqual is taken as greater-or-equal.
    Relation relation = c.relation() == LayoutRelation::Equal       ? Relation::equal
        : c.relation() == LayoutRelation::LessThanOrEqual ? Relation::less_or_equal
                                                          : Relation::greater_or_equal;
    return Constraint(lhs - rhs, relation, strengthOf(c.priority()));
}

bool LayoutEngine::add(const Constraint& constraint, const std::function<std::string()>& named, bool report)
{
    // The text is made only when something is logged.
    auto description = [&] { return named ? named() : constraint.to_string(); };
    std::optional<solver::UnsatisfiableConstraint> failure;
    try {
        // try_add_constraint reports a conflict as its returned value. Other failures arrive as
        // exceptions and are logged without a list of conflicts.
        failure = m_solver.try_add_constraint(constraint);
    } catch (const std::exception& e) {
        if (report)
            Log::write("Unable to use the layout constraint " + description() + ": " + e.what());
        return false;
    }
    if (!failure)
        return true;
    if (report) {
        std::string text = "Unable to satisfy the layout constraint " + description() + " together with the required constraints; it is left out. It conflicts with:";
        // Each conflicting constraint is named by describe, which uses its LayoutConstraint's
        // description where one exists.
        for (const Constraint& other : failure->conflicting())
            text += "\n    " + describe(other);
        Log::write(text);
    }
    return false;
}

void LayoutEngine::remove(const Constraint& constraint)
{
    // Removing a constraint the solver does not hold, such as a pin that failed to add, does
    // nothing.
    if (m_solver.has_constraint(constraint))
        m_solver.remove_constraint(constraint);
}

std::string LayoutEngine::describe(const Constraint& constraint) const
{
    // A linear search of the installed constraints. Ties, pins and intrinsic constraints fall
    // through to the solver's own text, which shows the variable names set in itemFor.
    for (const auto& [key, entry] : m_installed)
        if (entry.solved && entry.solved->same_as(constraint))
            if (auto c = entry.constraint.lock())
                return c->description();
    return constraint.to_string();
}

} // namespace qw::platform

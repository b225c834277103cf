#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/solver/Solver.h"
#include "platform/views/LayoutConstraint.h"

namespace qw::platform {

class View;

// Turns the layout constraints installed in a view tree into frames, keeping one solver
// from pass to pass so that a pass changes only what changed since the last one.
//
// The root keeps its frame. Every other view that takes part has a left, top, width and
// height, with vertical positions counting downwards from the root's top edge, and an
// origin in its superview's own coordinates (y up unless the superview is flipped):
// - a view that translates its autoresizing mask is pinned to its current frame;
// - a view that does not gets its frame from the solution, written at the end of the pass;
//   on an axis its constraints leave free it keeps its current value, and a view with an
//   intrinsic size keeps to it with its hugging and compression-resistance priorities.
// Only the views that constraints relate, those that do not translate their masks and the
// ancestors of both take part; the others are left to autoresizing.
//
// A view that translates its autoresizing mask and whose subviews' constraints relate only
// views inside it (a row of a list, say), and that holds no other such view, is laid out
// on its own, by an engine of its own with that view as its root, after the views around
// it: with one solver for the whole window every change would pay for every such view
// (the cost of a change grows with the whole tableau). The solution is the same, since
// nothing outside relates to what is inside.
//
// Positions in a constraint are measured from the top-left corner of the view that holds
// it, which matters only with a multiplier other than 1 ("centerX == superview.centerX ×
// 0.5" puts the centre at a quarter of the superview's width). A required constraint that
// cannot hold with the others is logged, with the constraints it conflicts with, and left
// out until it or the others change.
class LayoutEngine {
public:
    LayoutEngine();
    ~LayoutEngine();
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;

    // Brings the solver up to date with the constraints under `root` and sets the frames
    // that change. A different root from the last call's starts afresh.
    void layout(View& root);

    // Lays out the tree of a view that is in no window, from its topmost ancestor, with an
    // engine made for the call.
    static void layoutTree(View& view);

    // The installed constraints that take part in the solution.
    std::size_t activeConstraintCount() const;

private:
    struct Item;
    struct Installed;

    bool pass(View& root);
    void findIslands(View& root);
    void reset();
    Item& itemFor(View& view, bool isRoot);
    void updateItem(Item& item, View& view);
    void updatePreferences(Item& item, View& view);
    void dropItem(Item& item);
    void pin(Item& item, const double values[4]);
    void unpin(Item& item);
    void updateIntrinsic(Item& item, View& view);
    solver::Expression attribute(const Item& item, LayoutAttribute attribute, const Item& holder) const;
    std::optional<solver::Constraint> translate(const LayoutConstraint& constraint);
    // `named` names the constraint in the log when it cannot be added (made only then; the
    // solver's own text when empty).
    bool add(const solver::Constraint& constraint, const std::function<std::string()>& named, bool report = true);
    void remove(const solver::Constraint& constraint);
    std::string describe(const solver::Constraint& constraint) const;

    solver::Solver m_solver;
    std::weak_ptr<View> m_root;
    std::unordered_map<const View*, std::unique_ptr<Item>> m_items;
    std::unordered_map<const LayoutConstraint*, Installed> m_installed;
    // Scratch of one pass.
    std::vector<View*> m_order;
    std::unordered_set<const View*> m_inTree;
    std::unordered_set<const View*> m_needed;
    std::vector<std::shared_ptr<LayoutConstraint>> m_valid;
    // The views laid out by engines of their own, found by the last pass, and those engines.
    std::vector<View*> m_islandRoots;
    std::unordered_set<const View*> m_islandSet;
    std::unordered_map<const View*, std::unique_ptr<LayoutEngine>> m_islands;
    // This engine's root is such a view: the constraints that relate only to it are its
    // parent engine's.
    bool m_isIsland = false;
};

} // namespace qw::platform

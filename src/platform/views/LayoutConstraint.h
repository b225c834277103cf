#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Object.h"

namespace qw::platform {

class View;

// The edges, sizes and centres a constraint relates, numbered as the platform numbers them.
// Vertical positions count downwards from the top whatever a view's flippedness: "top ==
// superview.top + 29" puts the top edge 29 points below the superview's top edge. Leading
// and trailing are left and right (text runs left to right). The baseline is the bottom
// edge raised by the view's baselineOffsetFromBottom().
enum class LayoutAttribute : int {
    NotAnAttribute = 0,
    Left = 1,
    Right = 2,
    Top = 3,
    Bottom = 4,
    Leading = 5,
    Trailing = 6,
    Width = 7,
    Height = 8,
    CenterX = 9,
    CenterY = 10,
    Baseline = 11,
};

enum class LayoutRelation : int {
    LessThanOrEqual = -1,
    Equal = 0,
    GreaterThanOrEqual = 1,
};

enum class LayoutOrientation : int {
    Horizontal = 0,
    Vertical = 1,
};

// Priorities from 1 to 1000; 1000 is required, anything lower a preference that gives way
// to every higher one.
namespace LayoutPriority {
inline constexpr double Required = 1000;
inline constexpr double DefaultHigh = 750;
inline constexpr double DragThatCanResizeWindow = 510;
inline constexpr double WindowSizeStayPut = 500;
inline constexpr double DragThatCannotResizeWindow = 490;
inline constexpr double DefaultLow = 250;
inline constexpr double FittingSizeCompression = 50;
} // namespace LayoutPriority

// One layout constraint: "first.attribute relation second.attribute × multiplier +
// constant" at a priority, or "first.attribute relation constant" without a second item
// (sizes only). A constraint takes part in layout while it is installed on a view with
// View::addConstraint, which must be a common ancestor of its items (or one of them).
// It refers to its items weakly: the view tree owns the views.
//
// The constant and the priority can change at any time; an installed constraint then has
// its window lay out again at the next layout pass. Items, attributes, relation and
// multiplier are fixed.
class LayoutConstraint : public runtime::Object {
public:
    // Throws runtime::ArgumentError for a constraint that cannot be made: no first item, a
    // first attribute of NotAnAttribute, a position without a second item (or with a
    // multiplier of 0), a position related to a size or a horizontal attribute to a
    // vertical one, left or right related to leading or trailing, a second item without a
    // second attribute, or a multiplier or constant that is not a finite number. Without a
    // second item the second attribute is ignored.
    static std::shared_ptr<LayoutConstraint> make(const std::shared_ptr<View>& firstItem, LayoutAttribute firstAttribute,
                                                  LayoutRelation relation, const std::shared_ptr<View>& secondItem,
                                                  LayoutAttribute secondAttribute, double multiplier = 1, double constant = 0);

    // Use make(), which checks the arguments.
    LayoutConstraint(runtime::Class& cls, const std::shared_ptr<View>& firstItem, LayoutAttribute firstAttribute,
                     LayoutRelation relation, const std::shared_ptr<View>& secondItem, LayoutAttribute secondAttribute,
                     double multiplier, double constant);
    ~LayoutConstraint() override;

    // The items, or null once the view is gone (or when there is no second item).
    std::shared_ptr<View> firstItem() const { return m_first.lock(); }
    std::shared_ptr<View> secondItem() const { return m_second.lock(); }
    bool hasSecondItem() const { return m_hasSecond; }
    LayoutAttribute firstAttribute() const { return m_firstAttribute; }
    LayoutAttribute secondAttribute() const { return m_secondAttribute; }
    LayoutRelation relation() const { return m_relation; }
    double multiplier() const { return m_multiplier; }

    double constant() const { return m_constant; }
    // Throws runtime::ArgumentError for a number that is not finite.
    void setConstant(double constant);
    double priority() const { return m_priority; }
    // Throws runtime::ArgumentError unless 1 <= priority <= 1000.
    void setPriority(double priority);
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    // The view the constraint is installed on, or null.
    View* holder() const { return m_holder; }
    // Counts the changes of the constant and the priority, for the layout engine.
    std::uint64_t generation() const { return m_generation; }

    // "<NSLayoutConstraint title.top == superview.top + 29>", with " (priority 750)" when
    // not required; views are named by their identifier, or by class and address.
    std::string description() const;
    std::string inspect() const override { return description(); }
    std::string toText() const override { return description(); }

    static bool isPosition(LayoutAttribute attribute);
    static bool isHorizontal(LayoutAttribute attribute);
    // "top", "centerX" …; nothing for a number that names no attribute.
    static std::string_view attributeName(LayoutAttribute attribute);
    static std::optional<LayoutAttribute> attributeFromNumber(std::int64_t number);
    static std::optional<LayoutRelation> relationFromNumber(std::int64_t number);
    // How logs and descriptions name a view.
    static std::string viewName(const View& view);

private:
    friend class View;

    void changed();

    std::weak_ptr<View> m_first;
    std::weak_ptr<View> m_second;
    bool m_hasSecond;
    LayoutAttribute m_firstAttribute;
    LayoutAttribute m_secondAttribute;
    LayoutRelation m_relation;
    double m_multiplier;
    double m_constant;
    double m_priority = LayoutPriority::Required;
    std::string m_identifier;
    View* m_holder = nullptr;
    std::uint64_t m_generation = 0;
};

} // namespace qw::platform

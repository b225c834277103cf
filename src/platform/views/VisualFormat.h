#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/views/LayoutConstraint.h"

namespace qw::platform {

class View;

// Constraints written as a row or column of views in the visual format language:
//
//     H:|-(==20)-[title(==420)]-(>=12)-[edit(==60)]-20-|
//     V:|-(==31)-[hamburger(==22)]
//
// "H:" (or none) makes a row along the horizontal axis with leading and trailing edges,
// "V:" a column with top and bottom edges, top first. "|" is the superview of the views;
// "[name]" a view of the dictionary, optionally with its size: "(==22)", "(>=50,<=100)",
// "(==other)" for the size of another named view, each with an optional "@priority". The
// connections between neighbours are "-" (the standard spacing: 8 points between views,
// 20 to an edge of the superview), "-N-" and "-(predicates)-", or nothing for touching.
// Numbers are decimals; any number may instead be the name of a metric.
class VisualFormat {
public:
    // The align-all options: each view of the format is aligned with the next one on
    // these attributes (perpendicular to the format's axis).
    enum Options : std::uint64_t {
        AlignAllLeft = 1 << 1,
        AlignAllRight = 1 << 2,
        AlignAllTop = 1 << 3,
        AlignAllBottom = 1 << 4,
        AlignAllLeading = 1 << 5,
        AlignAllTrailing = 1 << 6,
        AlignAllCenterX = 1 << 9,
        AlignAllCenterY = 1 << 10,
        AlignAllBaseline = 1 << 11,
    };

    static constexpr double standardSpacing = 8;
    static constexpr double standardEdgeSpacing = 20;

    using Views = std::map<std::string, std::shared_ptr<View>, std::less<>>;
    using Metrics = std::map<std::string, double, std::less<>>;

    // The constraints of the format, in the order of the format, then those of the
    // options. Nothing is installed. Throws runtime::ArgumentError for a format that cannot
    // be read (naming where), an unknown view or metric, "|" for views without a
    // superview, or an alignment of two or more views along the format's own axis.
    static std::vector<std::shared_ptr<LayoutConstraint>> constraints(std::string_view format, std::uint64_t options,
                                                                      const Metrics& metrics, const Views& views);
};

} // namespace qw::platform

#pragma once

#include <functional>
#include <vector>

#include "runtime/Value.h"

namespace qw::layout {

// Walking a tree of views (superview, subviews) or of layers (superlayer, sublayers, for
// elements of a class named CALayer or below it).
//
// siblings: the children of the element's parent in order, the element included; none
// without a parent. nearest: the first element the test accepts, searching the element,
// its subtree depth first, each sibling with its subtree, then the parent, its siblings
// with their subtrees, and so on up to the top; every element is tested once.
std::vector<runtime::Value> siblingsOf(const runtime::Value& element);
std::vector<runtime::Value> childrenOf(const runtime::Value& element);
runtime::Value parentOf(const runtime::Value& element);
runtime::Value nearestTo(const runtime::Value& element, const std::function<bool(const runtime::Value&)>& test);

} // namespace qw::layout

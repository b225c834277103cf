/*
 * each_element is the single walk behind these helpers, and it stops as soon as the visitor
 * answers false. It visits a list's elements, a dictionary's pairs as two-element lists, or an
 * integer range's integers. Any other value is walked through what its to_a answers. elements_of,
 * collect_with_index, sum, index_by, reverse_each and many all build on that walk. includes
 * instead tests membership per kind, without walking.
 */
#include "lib/support/core_ext/EnumerableHelpers.h"

#include "lib/support/core_ext/RangeHelpers.h"
#include "runtime/Class.h"
#include "runtime/TypeError.h"

namespace qw::support {

using runtime::Dictionary;
using runtime::List;
using runtime::Symbol;

namespace {

// Walks the elements until the visitor answers false.
void each_element(const Value& collection, const std::function<bool(const Value&)>& visit)
{
    if (collection.isList()) {
        // The items are copied first, so a visitor that changes the list does not disturb the
        // walk.
        const std::vector<Value> items = collection.asList().items();
        for (const auto& item : items)
            if (!visit(item))
                return;
    } else if (collection.isDictionary()) {
        // Entries are snapshotted for the same reason before pairs are built.
        for (const auto& entry : std::vector(collection.asDictionary().entries()))
            if (!visit(Value::list({entry.key, entry.value})))
                return;
    } else if (collection.isRange()) {
        const auto& range = collection.asRange();
        if (!range.begin().isInteger())
            throw runtime::TypeError("can't iterate from " + range.begin().classOf().name());
        // An endless range counts upward until the visitor stops it. The INT64_MAX check stops the
        // walk before ++i would overflow.
        if (range.end().isNil()) {
            for (int64_t i = range.begin().asInteger();; ++i)
                if (!visit(Value(i)) || i == INT64_MAX)
                    return;
        }
        int64_t first = range.begin().asInteger();
        // The end is compared as a float, so a float end still bounds an integer walk. Example:
        // 1..3.5 yields 1, 2, 3, and 1...3 yields 1, 2.
        double endValue = range.end().asFloat();
        for (int64_t i = first; range.exclusive() ? i < endValue : i <= endValue; ++i)
            if (!visit(Value(i)) || i == INT64_MAX)
                return;
    } else {
        // Whatever to_a answers goes through the same cases again. A list is the usual result.
        Value list = collection.send(Symbol("to_a"));
        each_element(list, visit);
    }
}

} // namespace

std::vector<Value> elements_of(const Value& collection)
{
    std::vector<Value> out;
    each_element(collection, [&](const Value& v) {
        out.push_back(v);
        return true;
    });
    return out;
}

bool includes(const Value& collection, const Value& value)
{
    if (collection.isList()) {
        for (const auto& item : collection.asList())
            if (item == value)
                return true;
        return false;
    }
    if (collection.isDictionary())
        return collection.asDictionary().contains(value);
    if (collection.isRange())
        return include_with_range(collection.asRange(), value);
    if (collection.isText())
        return collection.asText().find(value.asText()) != std::string::npos;
    return collection.send(Symbol("include?"), {value}).truthy();
}

Value collect_with_index(const Value& collection, const std::function<Value(const Value&, int64_t)>& fn)
{
    auto result = std::make_shared<List>();
    int64_t index = 0;
    each_element(collection, [&](const Value& v) {
        result->push(fn(v, index++));
        return true;
    });
    return Value(result);
}

Value sum(const Value& collection, const Value& identity, const ElementMapper& mapper)
{
    std::optional<Value> total;
    each_element(collection, [&](const Value& v) {
        Value element = mapper ? mapper(v) : v;
        // The running total starts from the first element, not from identity. Example: [1, 2, 3]
        // gives 6 and ["a", "b"] gives "ab".
        total = total ? *total + element : element;
        return true;
    });
    // The identity is answered when the collection is empty or the total is nil or false.
    if (!total || !total->truthy())
        return identity;
    return *total;
}

Value index_by(const Value& collection, const ElementMapper& mapper)
{
    auto result = std::make_shared<Dictionary>();
    each_element(collection, [&](const Value& v) {
        // A later element with an equal mapped key replaces the earlier one.
        result->set(mapper(v), v);
        return true;
    });
    return Value(result);
}

void reverse_each(const Value& collection, const std::function<void(const Value&)>& visit)
{
    // All elements are gathered before any visit, so an endless range never reaches the first
    // visit.
    std::vector<Value> elements = elements_of(collection);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        visit(*it);
}

bool many(const Value& collection, const std::function<bool(const Value&)>& predicate)
{
    int count = 0;
    each_element(collection, [&](const Value& v) {
        if (!predicate || predicate(v))
            ++count;
        // The walk stops once the count reaches two. Example: three elements and no predicate
        // visit two elements and answer true; an empty collection answers false.
        return count <= 1;
    });
    return count > 1;
}

} // namespace qw::support

/*
 * Implements list helpers over the object model's List: flattening joins, formatted and sentence
 * text, slicing by position, grouping, splitting, wrapping, and searching dictionary elements.
 * Helpers that answer a new list build it through listOf, which wraps a fresh shared List in a
 * Value. prepend and append instead change the receiver and answer it. Several loops walk a copy
 * of the items, so sends to elements that change the list do not disturb the walk.
 */
#include "lib/support/core_ext/ArrayHelpers.h"

#include "lib/support/core_ext/HashKeys.h"
#include "lib/support/core_ext/HashWithIndifferentAccess.h"
#include "runtime/ArgumentError.h"
#include "runtime/NoMethodError.h"
#include "runtime/ZeroDivisionError.h"

namespace qw::support {

using runtime::Symbol;

namespace {

// Recurses into nested lists. `first` is shared across the recursion, so a separator goes only
// between leaf elements: [1, [2, 3]] with "," gives "1,2,3". A nested empty list adds nothing, not
// even a separator.
void joinInto(const List& list, const std::string& separator, std::string& out, bool& first)
{
    for (const auto& element : list) {
        if (element.isList()) {
            joinInto(element.asList(), separator, out, first);
            continue;
        }
        if (!first)
            out += separator;
        first = false;
        out += element.toText();
    }
}

std::string join(const List& list, const std::string& separator)
{
    std::string out;
    bool first = true;
    joinInto(list, separator, out, first);
    return out;
}

Value listOf(std::vector<Value> items)
{
    return Value(std::make_shared<List>(std::move(items)));
}

} // namespace

// Removes the trailing dictionary from the list in place and answers that same dictionary object
// through shared_from_this.
std::shared_ptr<Dictionary> extract_options_bang(List& list)
{
    if (!list.empty() && list.items().back().isDictionary()) {
        Value last = list.items().back();
        list.items().pop_back();
        return last.asDictionary().shared_from_this();
    }
    return std::make_shared<Dictionary>();
}

std::string to_formatted_s(const List& list, std::string_view format)
{
    if (format != "db") {
        std::string out = "[";
        for (const auto& element : list) {
            // A size above 1 means something follows the opening "[", so this is not the first
            // element.
            if (out.size() > 1)
                out += ", ";
            out += element.inspect();
        }
        return out + "]";
    }
    if (list.empty())
        return "null";
    std::string out;
    for (const auto& element : list) {
        if (!out.empty())
            out += ',';
        // Each element is sent `id`, and the answers are joined: ids 3 and 7 give "3,7".
        out += element.send(Symbol("id")).toText();
    }
    return out;
}

std::string to_sentence(const List& list, const SentenceConnectors& connectors)
{
    const auto& items = list.items();
    switch (items.size()) {
    case 0:
        return "";
    case 1:
        return items[0].toText();
    case 2:
        return items[0].toText() + connectors.twoWords + items[1].toText();
    default:
        // All but the last element are joined with the words connector, and that join also
        // flattens nested lists. The last connector and the last element follow: [a, b, c] gives
        // "a, b" + ", and " + "c".
        List init(std::vector<Value>(items.begin(), items.end() - 1));
        return join(init, connectors.words) + connectors.lastWord + items.back().toText();
    }
}

std::string to_sentence(const List& list, Dictionary& options)
{
    const Value allowed[] = {Value::symbol("words_connector"), Value::symbol("two_words_connector"),
                             Value::symbol("last_word_connector")};
    // Any key outside the three allowed ones raises here, before any connector is read.
    assert_valid_keys(options, allowed);
    SentenceConnectors connectors;
    if (const Value* v = options.find(allowed[0]))
        connectors.words = v->toText();
    if (const Value* v = options.find(allowed[1]))
        connectors.twoWords = v->toText();
    if (const Value* v = options.find(allowed[2]))
        connectors.lastWord = v->toText();
    return to_sentence(list, connectors);
}

Value from(const List& list, int64_t position)
{
    int64_t size = static_cast<int64_t>(list.size());
    // Negative positions count from the end: with 5 elements, -2 becomes 3 and answers the last
    // two elements, while -6 becomes -1 and answers an empty list. A position equal to the size
    // answers an empty list.
    if (position < 0)
        position += size;
    if (position < 0 || position > size)
        return listOf({});
    return listOf(std::vector<Value>(list.items().begin() + position, list.items().end()));
}

Value to(const List& list, int64_t position)
{
    if (position < -1)
        throw runtime::ArgumentError("negative array size");
    // Position -1 gives a count of 0 and so an empty list. Position 2 on 5 elements gives the
    // first 3. Counts past the end are capped at the size.
    size_t count = std::min(static_cast<size_t>(position + 1), list.size());
    return listOf(std::vector<Value>(list.items().begin(), list.items().begin() + static_cast<std::ptrdiff_t>(count)));
}

Value second(const List& list)
{
    return list.at(1);
}

Value in_groups_of(const List& list, int64_t size, const Value& fill)
{
    std::vector<Value> collection = list.items();
    // Without fill, no padding is added and the size must be positive. With fill, a size of 0
    // raises ZeroDivisionError before the negative check.
    if (!fill.isFalse()) {
        if (size == 0)
            throw runtime::ZeroDivisionError("divided by 0");
        if (size < 0)
            throw runtime::ArgumentError("invalid slice size");
        int64_t count = static_cast<int64_t>(collection.size());
        // Pads the list up to a multiple of size: size 3 and 7 elements give (3 - 1) % 3 = 2 fill
        // values, so 3 groups. 6 elements give (3 - 0) % 3 = 0.
        int64_t padding = (size - count % size) % size;
        collection.insert(collection.end(), static_cast<size_t>(padding), fill);
    } else if (size <= 0) {
        throw runtime::ArgumentError("invalid slice size");
    }
    std::vector<Value> groups;
    // Without fill, the last group may be shorter than size.
    for (size_t start = 0; start < collection.size(); start += static_cast<size_t>(size)) {
        size_t end = std::min(collection.size(), start + static_cast<size_t>(size));
        groups.push_back(listOf(std::vector<Value>(collection.begin() + static_cast<std::ptrdiff_t>(start),
                                                   collection.begin() + static_cast<std::ptrdiff_t>(end))));
    }
    return listOf(std::move(groups));
}

Value in_groups(const List& list, int64_t number, const Value& fill)
{
    if (number == 0)
        throw runtime::ZeroDivisionError("divided by 0");
    std::vector<Value> groups;
    if (number < 0)
        return listOf(std::move(groups));
    const auto& items = list.items();
    int64_t size = static_cast<int64_t>(items.size());
    // 7 elements in 3 groups give division 2 and modulo 1. Group 0 takes 3 elements, and groups 1
    // and 2 take 2 each plus one fill value. With 2 elements in 3 groups, the third group is empty
    // and gets only the fill value.
    int64_t division = size / number;
    int64_t modulo = size % number;
    int64_t start = 0;
    for (int64_t index = 0; index < number; ++index) {
        int64_t length = division + (modulo > 0 && modulo > index ? 1 : 0);
        std::vector<Value> group(items.begin() + start, items.begin() + start + length);
        // Only the shorter groups are padded, and only when the division leaves a remainder.
        if (!fill.isFalse() && modulo > 0 && length == division)
            group.push_back(fill);
        groups.push_back(listOf(std::move(group)));
        start += length;
    }
    return listOf(std::move(groups));
}

Value split(const List& list, const Value& value, const std::function<bool(const Value&)>& predicate)
{
    // Starts with one empty group, and each separator opens a new one. Leading or trailing
    // separators therefore yield empty groups: [0] gives [[], []]. With the default nil value, nil
    // elements also act as separators even when a predicate is given.
    std::vector<std::vector<Value>> groups(1);
    for (const auto& element : std::vector(list.items())) {
        if ((predicate && predicate(element)) || value == element)
            groups.emplace_back();
        else
            groups.back().push_back(element);
    }
    std::vector<Value> out;
    for (auto& group : groups)
        out.push_back(listOf(std::move(group)));
    return listOf(std::move(out));
}

Value wrap(const Value& value)
{
    if (value.isNil())
        return listOf({});
    if (value.isList())
        return value;
    static const Symbol toAry("to_ary");
    // Dictionaries are never converted through to_ary. A falsy to_ary answer falls back to a
    // one-element list.
    if (!value.isDictionary() && value.respondsTo(toAry)) {
        Value converted = value.send(toAry);
        if (converted.truthy())
            return converted;
    }
    return listOf({value});
}

List& prepend(List& list, Args values)
{
    // Inserts the values at the front in their given order: prepending 1 and 2 to [3] gives [1, 2,
    // 3].
    list.items().insert(list.items().begin(), values.begin(), values.end());
    return list;
}

List& append(List& list, const Value& value)
{
    list.push(value);
    return list;
}

bool has_hash_key(const List& list, const Value& key)
{
    static const Symbol hasKey("has_key?");
    for (const auto& element : std::vector(list.items())) {
        // Dictionaries are checked directly. Any other element is sent a public has_key?, and the
        // search stops at the first true answer.
        bool found = element.isDictionary() ? hash_has_key(element.asDictionary(), key)
                                            : element.publicSend(hasKey, {key}).truthy();
        if (found)
            return true;
    }
    return false;
}

bool has_hash_value(const List& list, const Value& value)
{
    static const Symbol eachPair("each_pair");
    for (const auto& element : std::vector(list.items())) {
        if (!element.isDictionary()) {
            // A non-dictionary element is only sent each_pair; its answer is discarded.
            element.publicSend(eachPair);
            continue;
        }
        for (const auto& entry : element.asDictionary())
            if (entry.value == value)
                return true;
    }
    return false;
}

void reverse_each(const List& list, const std::function<void(const Value&)>& visit)
{
    size_t size = list.size();
    // The size is read once. If the visitor removes two of three elements while visiting index 2,
    // index 1 yields nil and index 0 yields the remaining element.
    for (size_t i = size; i-- > 0;)
        visit(i < list.size() ? list[i] : Value());
}

} // namespace qw::support

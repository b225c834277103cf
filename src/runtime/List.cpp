/*
 * Builds, copies and indexes the language's list, creating its instance-variable table only when
 * it is first written.
 */
#include "runtime/List.h"

#include "runtime/InstanceVariables.h"

namespace qw::runtime {

List::List() = default;

List::List(std::vector<Value> items) : items_(std::move(items)) { }

// The fields table is copied into a new one, so the copy's instance variables change
// independently; a list without fields gives a copy without fields.
List::List(const List& other)
    : std::enable_shared_from_this<List>()
    , items_(other.items_)
    , subclass_(other.subclass_)
    , fields_(other.fields_ ? std::make_unique<InstanceVariables>(*other.fields_) : nullptr)
{
}

List::~List() = default;

List& List::operator=(const List& other)
{
    items_ = other.items_;
    subclass_ = other.subclass_;
    return *this;
}

InstanceVariables& List::mutableFields()
{
    if (!fields_)
        fields_ = std::make_unique<InstanceVariables>();
    return *fields_;
}

// Example: with 3 items, index -1 becomes 2 and answers the last item; index -4 becomes -1 and
// answers nil.
Value List::at(std::int64_t index) const
{
    auto n = static_cast<std::int64_t>(items_.size());
    if (index < 0)
        index += n;
    if (index < 0 || index >= n)
        return Value();
    return items_[static_cast<std::size_t>(index)];
}

}

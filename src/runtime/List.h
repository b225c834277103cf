#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Value.h"

namespace qw::runtime {

class InstanceVariables;

// The language's list: a shared, mutable sequence of values.
class List : public std::enable_shared_from_this<List> {
public:
    List();
    explicit List(std::vector<Value> items);
    // A copy (`dup`) keeps the subclass and the fields.
    List(const List& other);
    ~List();
    // Assigning replaces the items and the subclass and leaves the fields alone.
    List& operator=(const List& other);

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const Value& operator[](std::size_t i) const { return items_[i]; }
    Value& operator[](std::size_t i) { return items_[i]; }
    // The element at an index counted from the end when negative; nil when out of range.
    Value at(std::int64_t index) const;
    void push(Value v) { items_.push_back(std::move(v)); }

    std::vector<Value>& items() { return items_; }
    const std::vector<Value>& items() const { return items_; }
    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // A subclass of the language's list class that this list is an instance of, if any.
    Class* subclass() const { return subclass_; }
    void setSubclass(Class* c) { subclass_ = c; }

    // Instance variables of the list (a list subclass with fields), null until the first
    // is set.
    const InstanceVariables* fields() const { return fields_.get(); }
    InstanceVariables& mutableFields();

private:
    std::vector<Value> items_;
    Class* subclass_ = nullptr;
    std::unique_ptr<InstanceVariables> fields_;
};

}

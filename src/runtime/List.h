#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Value.h"

namespace qw::runtime {

// The language's list: a shared, mutable sequence of values.
class List : public std::enable_shared_from_this<List> {
public:
    List() = default;
    explicit List(std::vector<Value> items) : items_(std::move(items)) { }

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

private:
    std::vector<Value> items_;
    Class* subclass_ = nullptr;
};

}

#pragma once

#include <memory>

#include "lib/model/Column.h"
#include "runtime/Object.h"

namespace qw::model {

// A column descriptor in the object model (ModelLayer::Model::Column), for callers that go
// by name. One object per descriptor: asking twice for a column answers the same object.
class ColumnObject : public runtime::Object {
public:
    explicit ColumnObject(std::shared_ptr<Column> column);

    // The descriptor's object; nil for no descriptor.
    static runtime::Value wrap(const std::shared_ptr<Column>& column);
    const std::shared_ptr<Column>& column() const { return column_; }

    // Defines the class and its readers; part of the model layer's registration.
    static void register_class();

private:
    std::shared_ptr<Column> column_;
};

} // namespace qw::model

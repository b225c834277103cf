#pragma once

#include <memory>

namespace qw::model {

class BaseDBAdapter;

// The process-wide holder of the one database adapter. Each registration makes a new
// store and the last one wins; record classes and records reach the adapter through it
// anew on every statement, so registering another adapter switches all of them at once.
class Store {
public:
    explicit Store(std::shared_ptr<BaseDBAdapter> adapter) : db_adapter_(std::move(adapter)) { }

    // Makes a new store holding the adapter the current one and answers it.
    static std::shared_ptr<Store> config(std::shared_ptr<BaseDBAdapter> adapter);
    // The current store, or nullptr before the first registration.
    static std::shared_ptr<Store> singleton();

    const std::shared_ptr<BaseDBAdapter>& db_adapter() const { return db_adapter_; }

private:
    std::shared_ptr<BaseDBAdapter> db_adapter_;
};

} // namespace qw::model

#pragma once

#include "lib/model/AbstractRelation.h"

namespace qw::model {

// The relation of a belongs_to or has_one association: at most one associated record.
class InstanceRelation : public AbstractRelation {
public:
    // Loaded without a record only for a new owner (nothing stored to load).
    InstanceRelation(Record& owner, std::shared_ptr<Column> column, runtime::Class* associated_class, ScopeMaker scope,
        runtime::Value record = runtime::Value());

    // The associated record or nil, loaded first when needed.
    runtime::Value instance();
    // The instance when loaded, else nil; never loads.
    runtime::Value loaded_instance() const;
    // Makes the record the instance (setting its inverse unless `set_inverse` is false),
    // reloads the owner's associations through this one, and marks the relation loaded.
    void set_instance(const runtime::Value& record, const runtime::Value& options = runtime::Value());
    // A new record of the associated class, tied to the owner, as the instance; not saved.
    runtime::Value build(const runtime::Value& attributes = runtime::Value());

    runtime::Value unload() override;
    runtime::Value reload() override;

    static void register_class();

protected:
    const char* records_field() const override { return "@instance"; }

private:
    runtime::Value current() const;
    void hold(const runtime::Value& record);

    runtime::Value instance_;
    std::weak_ptr<runtime::Object> weak_instance_;
    bool weak_ = false;
};

} // namespace qw::model

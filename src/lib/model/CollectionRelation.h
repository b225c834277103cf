#pragma once

#include <functional>
#include <vector>

#include "lib/model/AbstractRelation.h"

namespace qw::model {

// The relation of a has_many association: the ordered list of the associated records, a
// RelationArray (a list whose `<<` adds through the relation). Records that reach the
// collection as the inverse of another link are held weakly beside it and are listed
// while they live.
class CollectionRelation : public AbstractRelation {
public:
    CollectionRelation(Record& owner, std::shared_ptr<Column> column, runtime::Class* associated_class, ScopeMaker scope);

    // The records, loaded first when needed: the relation's own list while no record is
    // held weakly, else a new RelationArray with the weakly held ones that live.
    runtime::Value to_a();
    std::int64_t count();
    runtime::Value first();
    void each(const std::function<void(const runtime::Value&)>& block);
    // The records when loaded, else a new empty list; never loads.
    runtime::Value loaded_records();
    // Adds each record not yet in the collection, setting its inverse unless the options
    // say `set_inverse: false`, and reloads the owner's associations through this one.
    // ArgumentError for a collection loaded through another association.
    CollectionRelation& push(const std::vector<runtime::Value>& records, const runtime::Value& options = runtime::Value());
    // A new record of the associated class, tied to the owner and added; not saved.
    runtime::Value build(const runtime::Value& attributes = runtime::Value());
    // The same, then saved; answered whatever the save answered.
    runtime::Value create(const runtime::Value& attributes = runtime::Value());
    // Removes every entry equal to the record from the loaded collection; the record, or
    // nil when it was not there. No row changes.
    runtime::Value remove(const runtime::Value& record);
    runtime::Value reject(const std::function<bool(const runtime::Value&)>& block);
    void set_collection(const runtime::Value& records, const runtime::Value& options = runtime::Value());

    runtime::Value unload() override;
    runtime::Value reload() override;

    // The relation of a RelationArray list, or null.
    static std::shared_ptr<CollectionRelation> of_list(const runtime::Value& list);
    // A new RelationArray of the relation holding the records.
    static runtime::Value build_array(const std::shared_ptr<CollectionRelation>& relation,
        const std::vector<runtime::Value>& records = {});

    static void register_class();

protected:
    const char* records_field() const override { return "@collection"; }

private:
    runtime::Value collection();
    bool includes(const runtime::Value& record);
    std::vector<runtime::Value> live_back_links();

    runtime::Value collection_;
    std::vector<std::weak_ptr<runtime::Object>> back_links_;
    bool through_list_ = false;
};

} // namespace qw::model

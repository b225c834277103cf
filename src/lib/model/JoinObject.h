#pragma once

#include <memory>

#include "lib/model/Join.h"
#include "runtime/Object.h"

namespace qw::model {

// A join in the object model (ModelLayer::Join), for callers that go by name: made with
// `new` from an association column, the joining class and optional options.
class JoinObject : public runtime::Object {
public:
    explicit JoinObject(runtime::Class& join_class);

    // The join; ArgumentError before `initialize` has given it one.
    Join& join() const;
    void set_join(std::shared_ptr<Join> join) { join_ = std::move(join); }

    // Defines the class and its operations; part of the model layer's registration.
    static void register_class();

private:
    std::shared_ptr<Join> join_;
};

} // namespace qw::model

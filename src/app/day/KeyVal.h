#pragma once

#include "lib/model/ModelClass.h"
#include "runtime/Class.h"

namespace qw::app {

// One key with a text value: the installation identifier, the distracting sites, the
// work-session settings.
// Table `key_vals`.
class KeyVal {
public:
    // The record class, declared at the first call.
    static runtime::Class& record_class();
    static model::ModelClass& model() { return model::ModelClass::of(record_class()); }
};

} // namespace qw::app

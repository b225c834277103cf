#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace qw::runtime {
class Class;
}

namespace qw::model {

class ArrayModelAdapter;
class Record;

// The file of an in-memory record class: its list written to one keyed archive in the
// user's Documents folder and read back, with the class's schema version and its
// `migrate` hook. The archive keeps, per record, its class and its column values with
// their kinds; association columns are neither written nor read.
class ArrayPersistence {
public:
    // ModelLayer::ArrayModelAdapter::VersionNumberError (an ArgumentError) unless the
    // version is a text of digits and periods.
    static void validate_schema_version(const runtime::Value& version);

    // The file's path: the Documents folder and the name joined by one "/".
    // ArgumentError for a name with a ".." component; TypeError without a name.
    static std::filesystem::path documents_file(const runtime::Value& name);

    // Writes the class's records (the name, when given, is remembered). Raises
    // ModelLayer::PersistFileError "Error when writing data: ..." when the file cannot be
    // written; an earlier file then stays as it was.
    static void serialize_to_file(runtime::Class& record_class, const runtime::Value& name = runtime::Value());
    // Calls `migrate` unless the declared version is "1.0.0", then appends the file's
    // records to the class's list (without change notifications) and moves the id counter
    // past the highest loaded id. False when there is no file. A file that cannot be read
    // loads nothing: ModelLayer::PersistFileError names the path and the fault, and the
    // list, the counter and the file stay as they were.
    static runtime::Value deserialize_from_file(runtime::Class& record_class, const runtime::Value& name = runtime::Value());

    // The record's side of the archive (`encodeWithCoder:`, `initWithCoder:`).
    static void encode(Record& record, const runtime::Value& coder);
    static runtime::Value decode(const runtime::Value& record, const runtime::Value& coder);

    // Replaces the writing of the file, for tests of failed writes; an empty function
    // restores the atomic replacement.
    using Writer = std::function<void(const std::filesystem::path&, std::string_view)>;
    static void set_writer(Writer writer);

    // Registers the class-level operations on an in-memory class and the record's.
    static void define_class_operations(runtime::Class& record_class);
    static void register_operations();
};

} // namespace qw::model

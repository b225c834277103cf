/*
 * Saves a class's stored list to a file under the Documents folder through keyed archiving, and
 * loads it back. Saving archives the live list and then writes it, either through a replaceable
 * writer or atomically. Loading may first send `migrate` and then reads the file. Unarchiving
 * builds records whose `initWithCoder:` (`decode`) adds each one to the store. A load that fails
 * cuts the list and counter back to their state before the load. `encode` and `decode` go column
 * by column and skip associations. The file name is remembered per class between calls.
 */
#include "lib/model/ArrayPersistence.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <system_error>

#include "lib/model/ArrayModelAdapter.h"
#include "lib/model/ModelClass.h"
#include "lib/model/ModelErrors.h"
#include "lib/model/Record.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileLocations.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/TypeError.h"

namespace qw::model {

using runtime::Call;
using runtime::Value;

namespace {

// Guards the replaceable writer. It starts as an empty function, which selects AtomicFile.
std::mutex writer_mutex;
ArrayPersistence::Writer& writer()
{
    static ArrayPersistence::Writer w;
    return w;
}

[[noreturn]] void raise_persist(std::string message)
{
    runtime::Runtime::instance().raise(ModelErrors::error_class("ModelLayer::PersistFileError"), std::move(message));
}

// The name given, remembered for later calls; or the one remembered.
Value file_name(ArrayModelAdapter& store, const Value& name)
{
    // A truthy name is remembered as text. Nil or false reuses the remembered name. With none at
    // all the result is nil, which `documents_file` rejects with TypeError.
    if (name.truthy())
        store.set_file_name(nameOrText(name));
    return store.file_name().empty() ? Value() : Value(store.file_name());
}

}

void ArrayPersistence::validate_schema_version(const Value& version)
{
    auto& error = ModelErrors::error_class("ModelLayer::ArrayModelAdapter::VersionNumberError");
    if (!version.isText())
        runtime::Runtime::instance().raise(error, "version number must be a string");
    const std::string& text = version.asText();
    // Only non-empty texts of digits and periods pass: "1.0.0" passes, "1.0-beta" and "" fail.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        runtime::Runtime::instance().raise(error, "version number string must contain only numbers and periods");
}

std::filesystem::path ArrayPersistence::documents_file(const Value& name)
{
    if (!name.isText() && !name.isSymbol())
        throw runtime::TypeError("no implicit conversion of " + name.classOf().name() + " into String");
    std::string relative = nameOrText(name);
    // Any ".." component is refused, e.g. "a/../b".
    for (const auto& part : std::filesystem::path(relative)) {
        if (part == "..")
            throw runtime::ArgumentError("the file name " + relative + " leaves the Documents folder");
    }
    // Leading slashes are stripped because appending an absolute path to the Documents folder
    // would replace the folder instead of extending it.
    while (!relative.empty() && relative.front() == '/')
        relative.erase(relative.begin());
    return platform::FileLocations::documents() / relative;
}

void ArrayPersistence::serialize_to_file(runtime::Class& record_class, const Value& name)
{
    ArrayModelAdapter& store = ArrayModelAdapter::of(record_class);
    Value remembered = file_name(store, name);
    std::string data;
    try {
        // Archiving happens before the file is touched, so an archive failure leaves any existing
        // file as it was.
        data = platform::KeyedArchiver::archive(store.collection());
    } catch (const std::invalid_argument& error) {
        raise_persist(std::string("Error when archiving data: ") + error.what());
    }
    const std::filesystem::path path = documents_file(remembered);
    try {
        std::error_code folder_error;
        if (!platform::FileLocations::create_folder(path.parent_path(), folder_error))
            throw std::system_error(folder_error, "cannot create the folder " + path.parent_path().string());
        Writer write;
        {
            std::lock_guard lock(writer_mutex);
            // The writer is copied under the lock and called outside it, so a slow write does not
            // block `set_writer`.
            write = writer();
        }
        if (write)
            write(path, data);
        else
            platform::AtomicFile::write(path, data);
    } catch (const std::system_error& error) {
        raise_persist(std::string("Error when writing data: ") + error.what());
    }
}

Value ArrayPersistence::deserialize_from_file(runtime::Class& record_class, const Value& name)
{
    ArrayModelAdapter& store = ArrayModelAdapter::of(record_class);
    // Any other version, nil included, sends `migrate` before loading; the default `migrate` does
    // nothing.
    if (!(store.schema_version() == Value("1.0.0")))
        record_class.self().send("migrate");
    Value remembered = file_name(store, name);
    const std::filesystem::path path = documents_file(remembered);
    std::error_code exists_error;
    // A missing file answers false and loads nothing, though the name given is still remembered.
    if (!std::filesystem::exists(path, exists_error))
        return false;

    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    if (in.is_open())
        contents << in.rdbuf();
    if (!in.is_open() || in.bad())
        raise_persist("Error when reading the data: " + path.string() + ": cannot read the file");

    auto& items = store.collection().asList().items();
    // The list size and counter are saved so that a failed load can drop exactly the records it
    // added.
    const std::size_t kept = items.size();
    const std::int64_t counter = store.next_id();
    try {
        ModelClass::of(record_class).bulk_update([&] {
            // Records reach the list through `decode`'s `add_to_store` while unarchiving, not
            // through the value answered here. `stores` is passed as the unarchiver's class test.
            platform::KeyedUnarchiver::unarchive(contents.str(), [](runtime::Class& c) {
                return ArrayModelAdapter::stores(c);
            }).asList();
        });
    } catch (const std::exception& error) {
        items.resize(kept);
        store.set_next_id(counter);
        raise_persist("Error when reading the data: " + path.string() + ": " + error.what());
    }
    // Building each record took an id from the counter; the loaded ids replaced them, and
    // the next record gets the id after the highest one known.
    std::int64_t next = counter;
    // Counter 4 with loaded ids 2 and 9 gives 10. Loaded ids all below 4 leave it at 4.
    for (std::size_t i = kept; i < items.size(); ++i) {
        Value id = items[i].send("id");
        if (id.isInteger() && id.asInteger() >= next)
            next = id.asInteger() + 1;
    }
    store.set_next_id(next);
    // A successful load answers the class itself.
    return record_class.self();
}

void ArrayPersistence::encode(Record& record, const Value& coder)
{
    for (const auto& column : record.model().column_list()) {
        if (column->is_association())
            continue;
        Value value = record.get_attr(column->name());
        // Nil values are not written; on decode their missing keys come back as nil anyway.
        if (value.isNil())
            continue;
        coder.send("encodeObject:forKey:", { value, Value(column->name_text()) });
    }
}

Value ArrayPersistence::decode(const Value& record, const Value& coder)
{
    Record& built = record.as<Record>();
    for (const auto& column : built.model().column_list()) {
        if (column->is_association())
            continue;
        Value key(column->name_text());
        // Every non-association column goes through its writer, with nil for a key the archive
        // lacks.
        Value value = coder.send("containsValueForKey:", { key }).truthy() ? coder.send("decodeObjectForKey:", { key }) : Value();
        record.send(column->writer(), { value });
    }
    // The adapter is found through the record's own class. `add_to_store` then marks the record as
    // stored, without a notification.
    ArrayModelAdapter& store = ArrayModelAdapter::of(built.objectClass());
    store.add_to_store(record);
    return record;
}

void ArrayPersistence::set_writer(Writer w)
{
    std::lock_guard lock(writer_mutex);
    // Setting an empty writer brings back the AtomicFile write.
    writer() = std::move(w);
}

void ArrayPersistence::define_class_operations(runtime::Class& c)
{
    auto cls = [](const Call& call) -> runtime::Class& { return call.self.as<runtime::Class>(); };
    c.defineClassMethod("schema_version", [cls](const Call& call) {
        ArrayModelAdapter& store = ArrayModelAdapter::of(cls(call));
        // Without an argument this reads the version; with one it validates, stores and answers
        // it.
        if (call.args.empty())
            return store.schema_version();
        validate_schema_version(call.args[0]);
        store.set_schema_version(call.args[0]);
        return call.args[0];
    });
    c.defineClassMethod("validate_schema_version", [](const Call& call) {
        validate_schema_version(call.arg(0));
        return Value();
    });
    c.defineClassMethod("migrate", [](const Call&) { return Value(); });
    c.defineClassMethod("serialize_to_file", [cls](const Call& call) {
        serialize_to_file(cls(call), call.args.empty() ? Value() : call.args[0]);
        return Value();
    });
    c.defineClassMethod("deserialize_from_file", [cls](const Call& call) {
        return deserialize_from_file(cls(call), call.args.empty() ? Value() : call.args[0]);
    });
    c.defineClassMethod("documents_file", [](const Call& call) { return Value(documents_file(call.arg(0)).string()); });
}

void ArrayPersistence::register_operations()
{
    auto& rt = runtime::Runtime::instance();
    // VersionNumberError is an ArgumentError; PersistFileError derives directly from Exception.
    rt.defineClass("ModelLayer::ArrayModelAdapter::VersionNumberError", &rt.classNamed("ArgumentError"));
    rt.defineClass("ModelLayer::ArrayModelAdapter::PersistFileError", &rt.classNamed("Exception"));
    auto& array = rt.moduleNamed("ModelLayer::ArrayModelAdapter");
    // Defined on the mixin, so every in-memory record can archive and rebuild itself column by
    // column.
    array.define("encodeWithCoder:", [](const Call& call) {
        encode(call.selfAs<Record>(), call.arg(0));
        return Value();
    });
    array.define("initWithCoder:", [](const Call& call) { return decode(call.self, call.arg(0)); });
}

} // namespace qw::model

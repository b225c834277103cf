#pragma once

#include <functional>
#include <memory>

#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::runtime {
class Runtime;
}

namespace qw::support {

using runtime::Value;

// CoreExt::Callbacks::Callback: one before, after or around callback of a chain. Its
// filter and conditions are compiled once, when it is made (or recompiled); object
// filters and conditions define their two generated operations on `klass` then.
class Callback : public runtime::Object {
public:
    // What a step of a running chain carries: the value so far and the halted flag.
    struct Flow {
        Value value;
        Value halted;
    };
    using Inner = std::function<Flow(const Value& object, Flow flow)>;

    // Only the fields; `make` is `Callback.new`.
    Callback(Value chain, Value kind, Value options, Value klass);
    Callback(const Callback& other);

    static runtime::Class& classObject();
    // `Callback.new(chain, filter, kind, options, klass)`: normalises the options and
    // compiles the filter and the conditions.
    static std::shared_ptr<Callback> make(Value chain, Value filter, Value kind, Value options, Value klass);
    // The next value of the process-wide sequence @@_callback_sequence (the first is 1).
    static std::int64_t next_id();

    // The six fields, readable and writable by name.
    Value chain, filter, kind, options, klass, raw_filter;

    Value name() const;
    bool matches(const Value& kind, const Value& filter) const;
    bool duplicates(const Callback& other) const;
    // A copy for another chain and class, with its own options and condition lists.
    std::shared_ptr<Callback> clone(Value chain, Value klass) const;
    // Turns the new options' :unless into conditions under which the callback runs and
    // their :if into conditions under which it does not, then recompiles the conditions.
    void recompile(const runtime::Dictionary& newOptions);
    static void update_filter(runtime::Dictionary& filterOptions, const runtime::Dictionary& newOptions);
    // Whether the conditions let the callback run for the object.
    bool applies(const Value& object) const;

    // The callback's part of a run: its kind's behaviour around the rest of the chain.
    Flow run(const Value& object, Flow flow, const Inner& inner) const;

    std::shared_ptr<runtime::Object> duplicate() const override;

    static void register_class(runtime::Runtime& runtime);

private:
    Value compile_filter(const Value& filter);
    void recompile_options();
    static void normalize_options(runtime::Dictionary& options);

    std::vector<Value> conditions_;
};

} // namespace qw::support

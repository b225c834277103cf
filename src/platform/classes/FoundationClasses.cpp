#include "platform/classes/ClassRegistrations.h"

#include "platform/foundation/IndexPath.h"
#include "platform/foundation/ValueSet.h"
#include "runtime/ArgumentError.h"
#include "runtime/Call.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Value;

namespace {

std::int64_t integerArgument(const Value& v)
{
    if (!v.isInteger())
        throw runtime::ArgumentError("an index must be an integer, not " + v.inspect());
    return v.asInteger();
}

Value listOf(const std::vector<Value>& values)
{
    Value list = Value::list();
    for (const auto& v : values)
        list.asList().push(v);
    return list;
}

void registerIndexPath(runtime::Runtime& rt)
{
    auto& path = rt.defineClass("NSIndexPath", &rt.classNamed("NSObject"));
    path.defineClassMethod("indexPathWithIndexes:", [](const Call& call) {
        call.expectArguments(1, 2);
        std::vector<std::int64_t> indexes;
        for (const auto& v : call.args[0].asList())
            indexes.push_back(integerArgument(v));
        return Value(IndexPath::make(std::move(indexes)));
    });
    path.defineClassMethod("indexPathWithIndex:", [](const Call& call) {
        call.expectArguments(1);
        return Value(IndexPath::make({integerArgument(call.args[0])}));
    });
    path.define("length", [](const Call& call) { return Value(call.selfAs<IndexPath>().length()); });
    path.define("indexAtPosition:", [](const Call& call) {
        call.expectArguments(1);
        return Value(call.selfAs<IndexPath>().index_at_position(integerArgument(call.args[0])));
    });
    path.define("to_a", [](const Call& call) {
        std::vector<Value> indexes;
        for (std::int64_t i : call.selfAs<IndexPath>().to_a())
            indexes.emplace_back(i);
        return listOf(indexes);
    });
}

void registerSet(runtime::Runtime& rt)
{
    auto& set = rt.defineClass("NSSet", &rt.classNamed("NSObject"));
    set.defineClassMethod("setWithArray:", [](const Call& call) {
        call.expectArguments(1);
        const auto& list = call.args[0].asList();
        return Value(ValueSet::make(std::vector<Value>(list.begin(), list.end())));
    });
    set.define("count", [](const Call& call) { return Value(call.selfAs<ValueSet>().count()); });
    set.define("allObjects", [](const Call& call) { return listOf(call.selfAs<ValueSet>().all_objects()); });
    set.define("containsObject:", [](const Call& call) {
        call.expectArguments(1);
        return Value(call.selfAs<ValueSet>().contains(call.args[0]));
    });
}

} // namespace

void registerFoundationClasses()
{
    auto& rt = runtime::Runtime::instance();
    registerIndexPath(rt);
    registerSet(rt);
}

} // namespace qw::platform

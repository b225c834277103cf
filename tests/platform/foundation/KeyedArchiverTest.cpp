/*
 * Checks that values survive a trip through the keyed archiver and unarchiver with the same kind
 * and content, and that each side rejects input it cannot represent. Writing goes through
 * KeyedArchiver::archive to text, and reading goes through KeyedUnarchiver::unarchive with a
 * predicate that decides which classes may be rebuilt. The first test compares kinds, equality and
 * time details after the round trip. The second covers values the archiver throws on and archive
 * texts the unarchiver refuses.
 */
#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"
#include "runtime/Time.h"

using qw::platform::KeyedArchiver;
using qw::platform::KeyedUnarchiver;
using qw::runtime::Time;
using qw::runtime::Value;

namespace {

// Archives the value and reads it straight back, with a class filter that accepts every class, so
// only the format itself can change the value.
Value round_trip(const Value& value)
{
    return KeyedUnarchiver::unarchive(KeyedArchiver::archive(value), [](qw::runtime::Class&) { return true; });
}

} // namespace

TEST(KeyedArchiverTest, ValuesKeepTheirKinds)
{
    // These cover nil, both booleans, an integer next to an equal float, a huge float, and a
    // string next to a symbol with the same text. They also cover times with each of the three
    // kinds, one of them before the epoch and one with a negative offset.
    const Value values[] = {
        Value(), Value(true), Value(false), Value(1), Value(1.0), Value(-2.5e300), Value("text"), Value::symbol("text"),
        Value(Time::from_nanoseconds(1'700'000'000'123'456'789, Time::Kind::Utc)),
        Value(Time::from_nanoseconds(-5, Time::Kind::Local)),
        Value(Time::from_nanoseconds(42, Time::Kind::Offset, -3600)),
    };
    for (const Value& value : values) {
        Value read = round_trip(value);
        EXPECT_EQ(read.kind(), value.kind()) << value.inspect();
        EXPECT_TRUE(read.eql(value)) << value.inspect() << " read as " << read.inspect();
        // Kind and UTC offset are checked on top of eql, so a time whose kind or offset changes on
        // the way through still fails here.
        if (value.isTime()) {
            EXPECT_EQ(read.asTime().kind(), value.asTime().kind());
            EXPECT_EQ(read.asTime().utc_offset(), value.asTime().utc_offset());
        }
    }
    Value nested = Value::list({ 1, Value::dictionary({ { Value::symbol("a"), 1.5 }, { 2, Value::list({ "x" }) }, { "a", Value() } }) });
    Value read = round_trip(nested);
    EXPECT_EQ(read.inspect(), nested.inspect());
    // The second dictionary key is the integer 2 and must come back as an integer, not as text.
    EXPECT_TRUE(read.asList()[1].asDictionary().keys()[1].isInteger());
}

TEST(KeyedArchiverTest, RefusesWhatItCannotKeepAndReadsOnlyItsOwnFormat)
{
    // A list holding itself cannot be written out, so archive throws instead of recursing; the
    // list is emptied afterwards so it no longer refers to itself.
    Value holds_itself = Value::list();
    holds_itself.asList().push(holds_itself);
    EXPECT_THROW(KeyedArchiver::archive(holds_itself), std::invalid_argument);
    holds_itself.asList().items().clear();
    EXPECT_THROW(KeyedArchiver::archive(Value(std::nan(""))), std::invalid_argument);
    // A NaN float and a plain object instance are also refused with invalid_argument.
    EXPECT_THROW(KeyedArchiver::archive(qw::runtime::Runtime::instance().objectClass().newInstance()), std::invalid_argument);

    auto any = [](qw::runtime::Class&) { return true; };
    // Each text breaks one rule: empty input, truncated JSON, a wrong format name, an unsupported
    // version, a non-numeric time, an unknown class, and an object under root that has none of the
    // marker keys.
    for (const char* text : { "", "{\"format\": \"quindleway-keyed-archive\", \"version\": 1, \"root\": [1,",
             "{\"format\": \"other\", \"version\": 1, \"root\": 1}", "{\"format\": \"quindleway-keyed-archive\", \"version\": 2, \"root\": 1}",
             "{\"format\": \"quindleway-keyed-archive\", \"version\": 1, \"root\": {\"$time\": {\"ns\": \"x\"}}}",
             "{\"format\": \"quindleway-keyed-archive\", \"version\": 1, \"root\": {\"$object\": {\"class\": \"NoSuchClass\", \"entries\": {}}}}",
             "{\"format\": \"quindleway-keyed-archive\", \"version\": 1, \"root\": {\"plain\": 1}}" }) {
        EXPECT_THROW(KeyedUnarchiver::unarchive(text, any), KeyedUnarchiver::Error) << text;
    }
}

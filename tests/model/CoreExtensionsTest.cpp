/*
 * Exercises the runtime extensions the model library registers: emptiness and nested hash lookups
 * on lists and dictionaries, dictionary except, deep_const_get for walking nested constant names,
 * and the Debug logger's colouring and silencing. Each test calls registerLibrary first, so it
 * does not depend on another test having run before it. The Debug test keeps one LogCapture across
 * all its steps, so silence, resume and colorize= have to be undone in order before the final
 * coloured line can appear.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/LogCapture.h"
#include "lib/model/Debug.h"
#include "lib/model/Registration.h"
#include "runtime/Class.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/NameError.h"
#include "runtime/Runtime.h"

using qw::runtime::Value;

namespace {

using qw::runtime::sym;

} // namespace

TEST(CoreExtensionsTest, ListAndDictionaryOperations)
{
    qw::model::registerLibrary();
    EXPECT_EQ(Value::list().send("empty?"), Value(true));
    EXPECT_EQ(Value::dictionary().send("empty?"), Value(true));
    // A list holding only nil still counts as non-empty.
    EXPECT_EQ(Value::list({ Value() }).send("empty?"), Value(false));

    Value list = Value::list({ Value::dictionary({ { sym("a"), 1 } }) });
    // has_hash_value? looks through the values of the dictionaries inside the list and
    // has_hash_key? through their keys, so 1 is found as a value but not as a key, and :a the
    // other way round.
    EXPECT_EQ(list.send("has_hash_value?", { 1 }), Value(true));
    EXPECT_EQ(list.send("has_hash_value?", { sym("a") }), Value(false));
    EXPECT_EQ(list.send("has_hash_key?", { sym("a") }), Value(true));
    EXPECT_EQ(list.send("has_hash_key?", { 1 }), Value(false));

    Value hash = Value::dictionary({ { sym("a"), 1 }, { sym("b"), 2 } });
    // Keys that are not present, like :z, are ignored, and the size check below shows except
    // leaves the receiver with both of its entries.
    EXPECT_EQ(hash.send("except", { sym("a"), sym("z") }), Value::dictionary({ { sym("b"), 2 } }));
    EXPECT_EQ(hash.send("except", { sym("z") }), hash);
    EXPECT_EQ(hash.asDictionary().size(), 2U);
}

TEST(CoreExtensionsTest, DeepConstGetWalksNestedNames)
{
    qw::model::registerLibrary();
    auto& rt = qw::runtime::Runtime::instance();
    Value model_layer = rt.resolveConstant("ModelLayer");
    Value object = rt.objectClass().self();
    // An empty path answers the receiver itself and a bare "::" answers Object; a leading "::"
    // starts the walk from Object, while a relative name such as "Model" is looked up under the
    // receiver.
    EXPECT_TRUE(model_layer.send("deep_const_get", { "" }).identical(model_layer));
    EXPECT_TRUE(model_layer.send("deep_const_get", { "::" }).identical(object));
    EXPECT_TRUE(object.send("deep_const_get", { sym("ModelLayer::Model") }).identical(rt.resolveConstant("ModelLayer::Model")));
    EXPECT_TRUE(model_layer.send("deep_const_get", { "::ModelLayer" }).identical(model_layer));
    EXPECT_TRUE(model_layer.send("deep_const_get", { "Model" }).identical(rt.resolveConstant("ModelLayer::Model")));
    // An empty segment between two separators raises NameError, just as an unknown name does.
    EXPECT_THROW(object.send("deep_const_get", { "ModelLayer::::Model" }), qw::runtime::NameError);
    EXPECT_THROW(object.send("deep_const_get", { "ModelLayer::Nothing" }), qw::runtime::NameError);
}

TEST(CoreExtensionsTest, DebugLogsColouredLinesUnlessSilenced)
{
    qw::model::registerLibrary();
    using qw::model::Debug;
    Value debug = qw::runtime::Runtime::instance().resolveConstant("Debug");
    qw::platform::LogCapture log;

    Debug::warning("careful");
    ASSERT_EQ(log.entries().size(), 1U);
    const std::string line = log.entries()[0];
    EXPECT_EQ(line.rfind("\x1b[33mWARNING ", 0), 0U) << line;
    EXPECT_NE(line.find("CoreExtensionsTest.cpp:"), std::string::npos) << line;
    // The tail is 13 characters: ": careful" is 9 and the reset escape \x1b[0m is 4.
    EXPECT_EQ(line.substr(line.size() - 13), ": careful\x1b[0m");

    // Only true turns colouring on; the integer 1 leaves it off, so the next line carries no
    // escape byte.
    debug.send("colorize=", { 1 });
    EXPECT_EQ(debug.send("colorize"), Value(false));
    debug.send("info", { "plain" });
    EXPECT_EQ(log.entries().back().find('\x1b'), std::string::npos);
    EXPECT_EQ(log.entries().back().rfind("INFO ", 0), 0U);

    log.clear();
    debug.send("silence");
    // While silenced, both the runtime object and the C++ Debug calls log nothing, and the runtime
    // call answers nil.
    EXPECT_TRUE(debug.send("error", { "hidden" }).isNil());
    Debug::info("hidden");
    EXPECT_TRUE(log.entries().empty());
    debug.send("resume");
    // Colouring was left off by the earlier 1, so it is turned back on before the coloured ERROR
    // prefix is checked.
    debug.send("colorize=", { true });
    Debug::error("back");
    ASSERT_EQ(log.entries().size(), 1U);
    EXPECT_EQ(log.entries()[0].rfind("\x1b[31mERROR ", 0), 0U);
}

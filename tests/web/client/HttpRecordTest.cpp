/*
 * Tests the response record, the Patch helpers and the HTTP verbs as the runtime sends them, all
 * without a server. Records are built from dictionaries and checked for the fields they derive.
 * The verbs are first sent with no main loop installed, where they throw. They are then sent with
 * a local ManualRunLoop installed; each query is cancelled and the loop drained before it is
 * uninstalled. SetUpTestSuite registers the library once, so that the runtime can resolve the
 * class and constant names.
 */
#include <gtest/gtest.h>

#include "lib/conveniences/JsonParserError.h"
#include "lib/web/Registration.h"
#include "lib/web/client/Patch.h"
#include "lib/web/client/Response.h"
#include "platform/foundation/ManualRunLoop.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

using qw::runtime::Value;
using qw::web::client::Response;

namespace {

using qw::runtime::sym;

class HttpRecordTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qw::web::registerLibrary(); }
};

TEST_F(HttpRecordTest, OkAndTheStatusDescriptionFollowTheStatusCode)
{
    struct Case {
        Value values;
        bool ok;
        Value description;
    };
    // ok is true for 200, 204 and 299 and false for 302, 404, 1234 and a missing code. The
    // description follows the code even when a status_description is given (x is replaced by ok),
    // and with no code both stay nil; 1234 is described as unknown.
    const std::vector<Case> cases = {
        {Value::dictionary(), false, Value()},
        {Value::dictionary({{sym("status_code"), Value(204)}}), true, Value("no content")},
        {Value::dictionary({{sym("status_code"), Value(200)}}), true, Value("ok")},
        {Value::dictionary({{sym("status_code"), Value(299)}}), true, Value("success")},
        {Value::dictionary({{sym("status_code"), Value(404)}}), false, Value("not found")},
        {Value::dictionary({{sym("status_code"), Value(302)}}), false, Value("found")},
        {Value::dictionary({{sym("status_code"), Value(1234)}}), false, Value("unknown")},
        {Value::dictionary({{sym("status_description"), Value("x")}, {sym("status_code"), Value(200)}}), true, Value("ok")},
        {Value::dictionary({{sym("status_description"), Value("x")}}), false, Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values.inspect());
        auto record = Response::make(c.values);
        EXPECT_EQ(record->ok(), c.ok);
        EXPECT_EQ(record->status_description(), c.description);
        // The runtime's ok? message must answer the same as the C++ ok().
        EXPECT_EQ(Value(record).send("ok?"), Value(c.ok));
    }
}

TEST_F(HttpRecordTest, RecordMadeByNameHasEveryFieldNilAndAnEmptyTextForm)
{
    // Created by class name through the runtime with no values, so every field starts as nil.
    const Value record = qw::runtime::Runtime::instance().classNamed("Cushion::HTTP::Response").newInstance();
    for (const char* field : {"body", "headers", "status_code", "status_description", "error_message", "error", "url",
                              "original_url"})
        EXPECT_TRUE(record.send(field).isNil()) << field;
    const std::string text = record.send("to_s").asText();
    EXPECT_EQ(text.rfind("#<Cushion::HTTP::Response:", 0), 0u);
    // Nil fields print as nothing, which leaves the empty gaps after each label.
    EXPECT_NE(text.find(" - url: , body: , headers: , status code: , error message:  >"), std::string::npos) << text;
    // description answers the same text as to_s.
    EXPECT_EQ(record.send("description"), Value(text));

    // Any key is taken; a later update overwrites only what it names.
    record.send("update:", {Value::dictionary({{sym("status_code"), Value(201)}, {sym("extra"), Value(1)}})});
    // The second update names only body, so the 201 from the first update stays and
    // status_description is derived from it as created.
    record.send("update:", {Value::dictionary({{sym("body"), Value("b")}})});
    EXPECT_EQ(record.send("status_code"), Value(201));
    EXPECT_EQ(record.send("status_description"), Value("created"));
    EXPECT_EQ(record.send("body"), Value("b"));
}

TEST_F(HttpRecordTest, PatchParsesJsonAndKnowsItsPlatform)
{
    using qw::web::client::Patch;
    // Nil and false parse to nil instead of raising.
    EXPECT_TRUE(Patch::json_parse(Value()).isNil());
    EXPECT_TRUE(Patch::json_parse(Value(false)).isNil());
    EXPECT_EQ(Patch::json_parse(Value("42")), Value(42));
    EXPECT_EQ(Patch::json_parse(Value("{\"a\":[1]}")), Value::dictionary({{Value("a"), Value::list({Value(1)})}}));
    EXPECT_THROW(Patch::json_parse(Value("{nope")), qw::conveniences::JsonParserError);
    // The block receives the parsed value 21 and its result, 42, is what json_parse returns.
    const Value doubled = Patch::json_parse(Value("21"), Value::block([](qw::runtime::Args a) { return a[0] + a[0]; }));
    EXPECT_EQ(doubled, Value(42));
    EXPECT_EQ(Patch::json_generate(Value::dictionary({{Value("a"), Value(1)}})), "{\"a\":1}");
    // Two calls must give different values.
    EXPECT_NE(Patch::create_uuid(), Patch::create_uuid());
    // These checks expect the platform to report osx but not ios, with debug off by default.
    EXPECT_FALSE(Patch::ios());
    EXPECT_TRUE(Patch::osx());
    EXPECT_FALSE(Patch::debug().truthy());

    auto& rt = qw::runtime::Runtime::instance();
    // The NetworkIndicator's show answers nil.
    EXPECT_TRUE(rt.resolveConstant("Cushion::HTTP::Patch::NetworkIndicator").send("show").isNil());
    EXPECT_EQ(rt.resolveConstant("Cushion::HTTP::Patch::JSON").send("parse:", {Value("[1]")}), Value::list({Value(1)}));
}

TEST_F(HttpRecordTest, VerbsByNameStoreTheBlockAndTakeTheirOptionsOut)
{
    // A local loop, installed only after the first check so that the verb first runs without a
    // main loop.
    qw::platform::ManualRunLoop loop;
    auto& rt = qw::runtime::Runtime::instance();
    const Value http = rt.resolveConstant("Cushion::HTTP");

    // Without a main loop nothing can call back.
    EXPECT_THROW(http.send("get", {Value("http://127.0.0.1:9/")}), qw::runtime::RuntimeError);

    // From here the verbs can build queries; the loop is local to the test, so it is uninstalled
    // again at the end.
    qw::platform::RunLoop::install_main(&loop);
    const Value block = Value::block([](qw::runtime::Args) { return Value(); });
    Value options = Value::dictionary({{sym("payload"), Value("x")}, {sym("timeout"), Value(5)},
                                       {sym("follow_urls"), Value(false)}, {sym("no_redirect"), Value(true)},
                                       {sym("present_credentials"), Value()}, {sym("custom"), Value(1)}});
    // The block is passed as the message's block argument, after the URL and the options.
    const Value query = http.send("post", {Value("http://127.0.0.1:9/"), options}, block);
    EXPECT_EQ(query.classOf().name(), "Cushion::HTTP::Query");
    EXPECT_EQ(query.send("method"), Value("POST"));
    EXPECT_TRUE(query.send("options").identical(options));
    // payload and timeout have been taken out of the caller's dictionary, which the query holds as
    // the very same object; the other keys stay, including one holding nil and one the client does
    // not use.
    EXPECT_EQ(options, Value::dictionary({{sym("follow_urls"), Value(false)}, {sym("no_redirect"), Value(true)},
                                          {sym("present_credentials"), Value()}, {sym("custom"), Value(1)}}));
    // Cancelling answers true and leaves the query done; this request to port 9 is never awaited.
    EXPECT_EQ(query.send("cancel"), Value(true));
    EXPECT_EQ(query.send("done?"), Value(true));

    // With no options the query gets a dictionary of its own.
    const Value plain = http.send("delete", {Value("http://127.0.0.1:9/")});
    EXPECT_EQ(plain.send("method"), Value("DELETE"));
    // Compared by value only, since no options dictionary was passed to be shared.
    EXPECT_EQ(plain.send("options"), Value::dictionary());
    plain.send("cancel");

    // The text form shows neither the password nor the Authorization value.
    Value secret = Value::dictionary({{sym("credentials"), Value::dictionary({{sym("username"), Value("ann")},
                                                                                {sym("password"), Value("hunter2")}})}});
    const Value authorized = http.send("get", {Value("http://127.0.0.1:9/"), secret});
    const std::string text = authorized.send("to_s").asText();
    // The credentials are listed, with [FILTERED] where a secret would be.
    EXPECT_NE(text.find("Credentials: {"), std::string::npos) << text;
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_EQ(text.find("YW5uOmh1bnRlcjI"), std::string::npos) << text;
    EXPECT_NE(text.find("[FILTERED]"), std::string::npos) << text;
    authorized.send("cancel");
    // Runs anything the cancellations queued while the local loop is still installed.
    loop.run_until_idle();
    qw::platform::RunLoop::install_main(nullptr);
}

} // namespace

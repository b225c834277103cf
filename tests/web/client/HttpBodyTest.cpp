/*
 * Tests how the HTTP client turns request options into a query string, a request body, a
 * Content-Type and an Authorization header. Each test checks the bytes the client builds and also
 * what a real local server received. Requests go through Http::request or the fixture's fetch. The
 * test then turns the manual main loop until the completion block has run and reads the server's
 * record of requests. Options that are refused must throw when the request is built, and the loop
 * is then turned briefly to show that no request reached the server.
 */
#include "web/client/HttpClientFixture.h"

#include "lib/web/client/InvalidFileError.h"
#include "runtime/ArgumentError.h"
#include "runtime/List.h"
#include "runtime/TypeError.h"

using qw::runtime::Value;

namespace {

// Starts the server in SetUp, after the base class has installed the main loop, chosen the port
// and registered the /echo route that answers "ok".
class HttpBodyTest : public HttpClientFixture {
protected:
    void SetUp() override
    {
        // Must run first, because start_server binds to the port that the base SetUp picks.
        HttpClientFixture::SetUp();
        start_server();
    }

    // Posts with the options and answers what the server saw.
    Seen post(Value options, std::string_view verb = "post")
    {
        // fetch waits for the completion, and the route records each request before it answers, so
        // the request is already in the record when it is read below.
        fetch(verb, url("/echo"), options);
        auto all = requests_seen();
        // Exactly one request is expected, so a caller that posts several times has to clear
        // `seen` between calls, as the Basic-header test does.
        EXPECT_EQ(all.size(), 1u);
        // A default Seen keeps the return valid when nothing arrived; the EXPECT above has already
        // reported that, and the empty Seen's header() answers an empty string.
        return all.empty() ? Seen {} : all.back();
    }
};

// For GET the payload goes into the query, joined with & after the query the URL already has, and
// no body or Content-Type is sent.
TEST_F(HttpBodyTest, GetPayloadBecomesAnEscapedNestedQueryAfterTheOneThere)
{
    Value payload = dict({{sym("q"), Value("a b/ü")},
                          {sym("user"), dict({{sym("name"), Value("Ann")},
                                              {sym("tags"), Value::list({Value("x"), Value("y")})}})},
                          {sym("items"), Value::list({dict({{sym("id"), Value(1)}}), dict({{sym("id"), Value(2)}})})},
                          {sym("none"), Value()}});
    // The URL already carries v=1, which must stay first in the target.
    Outcome outcome = fetch("get", url("/echo?v=1"), dict({{sym("payload"), payload}}));
    EXPECT_EQ(outcome.response->status_code(), 200);
    auto all = requests_seen();
    ASSERT_EQ(all.size(), 1u);
    // Worked encoding: the space becomes %20, the slash %2F and ü its two UTF-8 bytes %C3%BC.
    // Nested keys become user[name], list items add [] as in user[tags][]=x, a list of
    // dictionaries repeats items[][id], and nil gives an empty value after none=. Brackets are
    // escaped as %5B and %5D, and the keys keep the order in which they were inserted.
    EXPECT_EQ(all[0].target, "/echo?v=1&q=a%20b%2F%C3%BC&user%5Bname%5D=Ann&user%5Btags%5D%5B%5D=x"
                             "&user%5Btags%5D%5B%5D=y&items%5B%5D%5Bid%5D=1&items%5B%5D%5Bid%5D=2&none=");
    EXPECT_EQ(all[0].body, "");
    EXPECT_FALSE(all[0].has_header("Content-Type"));
}

TEST_F(HttpBodyTest, DictionaryPostIsMultipartWithFieldsAndFiles)
{
    // The file data holds a NUL and a 0x01 byte and is built with an explicit length of 6, so the
    // string is not cut short at the NUL; the multipart body must carry both bytes unchanged.
    Value files = dict({{sym("doc"), dict({{sym("data"), Value(std::string("%PDF\0\x01", 6))},
                                           {sym("filename"), Value("a \"b\".pdf")},
                                           {sym("content_type"), Value("application/pdf")}})},
                        {sym("raw"), Value("bytes")}});
    // A fixed boundary makes the body predictable byte for byte, and the list under tags becomes a
    // field named tags[].
    Value options = dict({{sym("payload"), dict({{sym("title"), Value("Plan")}, {sym("tags"), Value::list({Value("x")})}})},
                          {sym("files"), files},
                          {sym("boundary"), Value("XYZ")}});
    // Calls Http::request directly with recorder, so the returned query's body can be read before
    // the loop is turned.
    Outcome outcome;
    auto query = qw::web::client::Http::request("post", url("/echo"), options, recorder(outcome));
    // The body byte for byte; a quote in a file name is escaped, not left to end it.
    EXPECT_EQ(*query->body(),
              "--XYZ\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nPlan\r\n"
              "--XYZ\r\nContent-Disposition: form-data; name=\"tags[]\"\r\n\r\nx\r\n"
              "--XYZ\r\nContent-Disposition: form-data; name=\"doc\"; filename=\"a %22b%22.pdf\"\r\n"
              "Content-Type: application/pdf\r\n\r\n" + std::string("%PDF\0\x01", 6) + "\r\n"
              "--XYZ\r\nContent-Disposition: form-data; name=\"raw\"; filename=\"raw\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\nbytes\r\n"
              "--XYZ--\r\n");
    // Turning the loop lets the response arrive; the server's parsed parts then show that the body
    // was readable as multipart.
    ASSERT_TRUE(turn_until([&] { return outcome.calls > 0; }));
    const Seen seen = requests_seen().at(0);
    EXPECT_EQ(seen.header("Content-Type"), "multipart/form-data; boundary=XYZ");
    ASSERT_EQ(seen.files.count("title"), 1u);
    EXPECT_EQ(seen.files.find("title")->second.content, "Plan");
    EXPECT_EQ(seen.files.find("tags[]")->second.content, "x");
    const auto& doc = seen.files.find("doc")->second;
    // The server reports the file name as sent, with %22 in place of each quote.
    EXPECT_EQ(doc.filename, "a %22b%22.pdf");
    EXPECT_EQ(doc.content_type, "application/pdf");
    EXPECT_EQ(doc.content, std::string("%PDF\0\x01", 6));
    // A plain text value under files takes its key as the file name and application/octet-stream
    // as its type.
    EXPECT_EQ(seen.files.find("raw")->second.filename, "raw");
    EXPECT_EQ(seen.files.find("raw")->second.content_type, "application/octet-stream");
}

TEST_F(HttpBodyTest, OtherPayloadsAreSentAsTheyAreWithTheirContentType)
{
    // Each case pairs options with the exact body the query must build and the Content-Type the
    // server must see.
    struct Case {
        const char* name;
        Value options;
        std::string body;
        std::string content_type;
    };
    // An empty dictionary still gives a multipart body holding only the closing boundary. Format
    // json writes the payload compactly. A text payload goes out unchanged as form-urlencoded
    // unless a format or a header names another type. With encoding 5 the two UTF-8 bytes of é
    // become the single byte E9. Files alone still make a multipart body, and a lower-case
    // content-type header replaces the default type.
    const std::vector<Case> cases = {
        {"empty dictionary", dict({{sym("payload"), Value::dictionary()}, {sym("boundary"), Value("B")}}), "--B--\r\n",
         "multipart/form-data; boundary=B"},
        {"json", dict({{sym("payload"), dict({{sym("a"), Value(1)}, {sym("b"), Value::list({Value("x")})}})},
                       {sym("format"), sym("json")}}),
         "{\"a\":1,\"b\":[\"x\"]}", "application/json"},
        {"text", dict({{sym("payload"), Value("plain words")}}), "plain words", "application/x-www-form-urlencoded"},
        {"xml text", dict({{sym("payload"), Value("<a/>")}, {sym("format"), sym("xml")}}), "<a/>", "application/xml"},
        {"latin-1 text", dict({{sym("payload"), Value("caf\xC3\xA9")}, {sym("encoding"), Value(5)}}), "caf\xE9",
         "application/x-www-form-urlencoded"},
        {"files only", dict({{sym("files"), dict({{sym("doc"), Value("DATA")}})}, {sym("boundary"), Value("B")}}),
         "--B\r\nContent-Disposition: form-data; name=\"doc\"; filename=\"doc\"\r\n"
         "Content-Type: application/octet-stream\r\n\r\nDATA\r\n--B--\r\n",
         "multipart/form-data; boundary=B"},
        {"lower-case content type kept", dict({{sym("payload"), Value("a,b")}, {sym("headers"), dict({{Value("content-type"), Value("text/csv")}})}}),
         "a,b", "text/csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's request, so that all[0] belongs to this case.
        seen.clear();
        Outcome outcome;
        // Uses PUT, so these body rules are checked for a verb other than POST.
        auto query = qw::web::client::Http::request("put", url("/echo"), c.options, recorder(outcome));
        EXPECT_EQ(query->body().value_or("<none>"), c.body);
        // Waits even in the empty multipart case, because the client still completes after the
        // server refuses the body.
        ASSERT_TRUE(turn_until([&] { return outcome.calls > 0; }));
        const auto all = requests_seen();
        if (c.body == "--B--\r\n") {
            // A multipart body without a part is well-formed, but the test server's
            // parser refuses it before a handler sees it.
            continue;
        }
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0].method, "PUT");
        // A count of one shows a single Content-Type arrived, so a header given in lower case
        // replaced the default instead of being sent as well.
        EXPECT_EQ(all[0].headers.count("Content-Type"), 1u);
        EXPECT_EQ(all[0].header("Content-Type"), c.content_type);
        // Raw bodies are compared only for types that are not multipart; rfind at 0 tests whether
        // the type starts with "multipart".
        if (c.content_type.rfind("multipart", 0) != 0) {
            EXPECT_EQ(all[0].body, c.body);
        }
    }
}

TEST_F(HttpBodyTest, BasicHeaderIsSentOnlyWithAUserAndAPassword)
{
    struct Case {
        Value credentials;
        bool present;
        std::string authorization;
    };
    // A username with no password sends no Authorization header even with present_credentials
    // true, and present_credentials false holds the header back even when both are given.
    const std::vector<Case> cases = {
        {dict({{sym("username"), Value("ann")}, {sym("password"), Value("secret")}}), true, "Basic YW5uOnNlY3JldA=="},
        {dict({{sym("username"), Value("ann")}}), true, ""},
        {dict({{sym("username"), Value("ann")}, {sym("password"), Value("secret")}}), false, ""},
    };
    for (const auto& c : cases) {
        seen.clear();
        // Sends a GET through post(); when the header is missing, Seen::header answers an empty
        // string.
        post(dict({{sym("credentials"), c.credentials}, {sym("present_credentials"), Value(c.present)}}), "get");
        EXPECT_EQ(requests_seen().at(0).header("Authorization"), c.authorization);
    }
}

TEST_F(HttpBodyTest, LineBreaksInHeadersAndContentTypesAreRefusedBeforeAnythingIsSent)
{
    // Each case is paired with text the error message must contain: a CR LF in a header value, a
    // LF in a header name (matched on the part before it), and a LF in a file's content type
    // (reported by the file's key).
    const std::vector<std::pair<Value, std::string>> cases = {
        {dict({{sym("headers"), dict({{Value("X-Note"), Value("a\r\nX-Injected: 1")}})}}), "X-Note"},
        {dict({{sym("headers"), dict({{Value("X-A\nB"), Value("v")}})}}), "X-A"},
        {dict({{sym("files"), dict({{sym("doc"), dict({{sym("data"), Value("d")},
                                                       {sym("content_type"), Value("text/plain\nX: y")}})}})}}),
         "doc"},
    };
    for (const auto& [options, named] : cases) {
        try {
            // No completion block is passed, and the throw is expected from this call itself.
            qw::web::client::Http::request("post", url("/echo"), options);
            ADD_FAILURE() << "no error for " << named;
        } catch (const qw::runtime::ArgumentError& error) {
            EXPECT_NE(std::string(error.what()).find(named), std::string::npos) << error.what();
        }
    }
    // Turns the loop for 50 ms, long enough for any request that left in spite of the throw to
    // reach the server.
    turn_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(requests_seen().empty());
}

TEST_F(HttpBodyTest, BadOptionsAreRefusedAtConstruction)
{
    // Kind says which exception each case must raise, and each catch clause checks it against the
    // case.
    enum class Kind { type, argument, file };
    struct Case {
        const char* verb;
        Value options;
        Kind kind;
        std::string message;
    };
    // A list payload on GET and any payload on HEAD are refused because the payload belongs in the
    // query. A list payload on POST must hold name–value pairs. Text together with files is
    // refused, since files need a multipart body. A file entry without :data raises the file
    // error.
    const std::vector<Case> cases = {
        {"get", dict({{sym("timeout"), Value("soon")}}), Kind::type, "timeout must be a number of seconds, not \"soon\""},
        {"get", dict({{sym("timeout"), Value(0)}}), Kind::argument, "timeout must be a positive number of seconds"},
        {"get", dict({{sym("headers"), Value::list({Value("X")})}}), Kind::type, "headers must be a dictionary"},
        {"get", dict({{sym("credentials"), Value("ann:secret")}}), Kind::type, "credentials must be a dictionary"},
        {"post", dict({{sym("files"), Value("doc")}}), Kind::type, "files must be a dictionary"},
        {"post", dict({{sym("encoding"), Value("utf-8")}}), Kind::type, "encoding must be an integer"},
        {"post", dict({{sym("encoding"), Value(99)}}), Kind::argument, "unsupported text encoding 99"},
        {"get", dict({{sym("payload"), Value::list({Value::list({Value("a"), Value(1)})})}}), Kind::argument,
         "the payload of a GET request goes into its query"},
        {"head", dict({{sym("payload"), Value(3)}}), Kind::argument, "the payload of a HEAD request goes into its query"},
        {"post", dict({{sym("payload"), Value("caf\xC3\xA9")}, {sym("encoding"), Value(1)}}), Kind::argument,
         "the text cannot be written in text encoding 1"},
        {"post", dict({{sym("payload"), Value("text")}, {sym("files"), dict({{sym("doc"), Value("d")}})}}), Kind::argument,
         "files go into a multipart body"},
        {"post", dict({{sym("payload"), Value::list({Value("no pair")})}}), Kind::argument,
         "a list payload holds pairs of a name and a value"},
        {"post", dict({{sym("files"), dict({{sym("doc"), dict({{sym("filename"), Value("a.txt")}})}})}}), Kind::file,
         "You need to supply a `:data` entry in {filename: \"a.txt\"} for file 'doc' in your HTTP `:files`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            qw::web::client::Http::request(c.verb, url("/echo"), c.options);
            ADD_FAILURE() << "accepted";
        } catch (const qw::runtime::TypeError& error) {
            EXPECT_EQ(c.kind, Kind::type);
            // Type and argument messages are matched only as a prefix (rfind at 0 answers 0 only
            // for a prefix), so further text may follow them.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        } catch (const qw::web::client::InvalidFileError& error) {
            EXPECT_EQ(c.kind, Kind::file);
            // The file error must match its whole message, including the inspected entry.
            EXPECT_EQ(error.what(), c.message);
        } catch (const qw::runtime::ArgumentError& error) {
            EXPECT_EQ(c.kind, Kind::argument);
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
    // As above, the loop runs briefly to show that nothing reached the server.
    turn_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(requests_seen().empty());
}

// HEAD delivers no body, while the Content-Length header still reports the two bytes of the "ok"
// that /echo sets.
TEST_F(HttpBodyTest, HeadAnswersWithoutABody)
{
    Outcome outcome = fetch("head", url("/echo"));
    EXPECT_EQ(outcome.response->status_code(), 200);
    EXPECT_TRUE(outcome.response->body().isNil());
    EXPECT_EQ(outcome.header("Content-Length"), "2");
    EXPECT_EQ(requests_seen().at(0).method, "HEAD");
}

} // namespace

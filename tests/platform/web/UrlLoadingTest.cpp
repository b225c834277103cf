/*
 * Checks the URL, request, error and HTTP-status types through runtime message sends by selector
 * name, and in places through the C++ types directly. Each test resolves a class or a constant by
 * name from the runtime singleton, sends it messages and compares the returned Values. This
 * exercises the by-name bridge and the native accessors together. Every object is made fresh
 * inside its test, and no state is shared between tests.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Error.h"
#include "platform/web/HttpUrlResponse.h"
#include "platform/web/Url.h"
#include "platform/web/UrlRequest.h"
#include "runtime/Dictionary.h"
#include "runtime/Runtime.h"

using qw::runtime::Value;

namespace {

// Looks the name up in the runtime's constant table. It is used for class objects such as NSURL
// and for plain numeric constants alike.
Value constant(std::string_view name)
{
    return qw::runtime::Runtime::instance().resolveConstant(name);
}

TEST(UrlLoadingTest, UrlAnswersItsParts)
{
    // The string mixes the case of scheme and host, and has an explicit port, an escaped space, a
    // query and a fragment, so each accessor can be checked on its own.
    const Value url = constant("NSURL").send("URLWithString:", {Value("HTTPS://Example.org:8443/a%20b/c?x=1&y=2#top")});
    EXPECT_EQ(url.send("absoluteString"), Value("HTTPS://Example.org:8443/a%20b/c?x=1&y=2#top"));
    // The scheme comes back lowercased. The host keeps its case, and absoluteString returns the
    // input unchanged.
    EXPECT_EQ(url.send("scheme"), Value("https"));
    EXPECT_EQ(url.send("host"), Value("Example.org"));
    EXPECT_EQ(url.send("port"), Value(8443));
    // The path stays percent-encoded: "%20" is not decoded.
    EXPECT_EQ(url.send("path"), Value("/a%20b/c"));
    EXPECT_EQ(url.send("query"), Value("x=1&y=2"));
    EXPECT_EQ(url.send("description"), url.send("absoluteString"));

    const Value bare = constant("NSURL").send("URLWithString:", {Value("http://example.org")});
    // When the string has no port or query, these accessors give nil rather than a default such as
    // 80 or an empty string.
    EXPECT_TRUE(bare.send("port").isNil());
    EXPECT_TRUE(bare.send("query").isNil());
    // A string without a scheme does not parse, and URLWithString: answers nil instead of raising.
    EXPECT_TRUE(constant("NSURL").send("URLWithString:", {Value("no scheme here")}).isNil());

    auto a = qw::platform::Url::parse("http://127.0.0.1/x");
    // Origin comparison ignores the case of the scheme and treats an absent port as the scheme's
    // default. So http with no port matches port 80, while port 81 or the https scheme does not.
    EXPECT_TRUE(a->sameOrigin(*qw::platform::Url::parse("HTTP://127.0.0.1:80/y")));
    EXPECT_FALSE(a->sameOrigin(*qw::platform::Url::parse("http://127.0.0.1:81/x")));
    EXPECT_FALSE(a->sameOrigin(*qw::platform::Url::parse("https://127.0.0.1/x")));
}

TEST(UrlLoadingTest, MutableRequestKeepsWhatItIsGiven)
{
    const Value url = constant("NSURL").send("URLWithString:", {Value("http://example.org/")});
    const Value request = constant("NSMutableURLRequest")
                              .send("requestWithURL:cachePolicy:timeoutInterval:",
                                    {url, constant("NSURLRequestUseProtocolCachePolicy"), Value(12.5)});
    // A fresh request has these defaults: GET, no headers, no body, cookies on and pipelining off.
    // The cache-policy constant passed in reads back as 0.
    EXPECT_EQ(request.send("URL"), url);
    EXPECT_EQ(request.send("HTTPMethod"), Value("GET"));
    EXPECT_TRUE(request.send("allHTTPHeaderFields").isNil());
    EXPECT_TRUE(request.send("HTTPBody").isNil());
    EXPECT_EQ(request.send("HTTPShouldHandleCookies"), Value(true));
    EXPECT_EQ(request.send("cachePolicy"), Value(0));
    EXPECT_EQ(request.send("timeoutInterval"), Value(12.5));
    EXPECT_TRUE(request.send("mainDocumentURL").isNil());
    EXPECT_EQ(request.send("HTTPShouldUsePipelining"), Value(false));
    EXPECT_EQ(request.send("networkServiceType"), Value(0));

    request.send("setHTTPMethod:", {Value("PUT")});
    request.send("setValue:forHTTPHeaderField:", {Value("a"), Value("X-One")});
    // Header names match without regard to case. The second set replaces the value, but the stored
    // key keeps the first spelling, "X-One".
    request.send("setValue:forHTTPHeaderField:", {Value("b"), Value("x-one")});
    request.send("setHTTPBody:", {Value("data")});
    request.send("setHTTPShouldHandleCookies:", {Value(false)});
    EXPECT_EQ(request.send("HTTPMethod"), Value("PUT"));
    EXPECT_EQ(request.send("allHTTPHeaderFields"), Value::dictionary({{Value("X-One"), Value("b")}}));
    EXPECT_EQ(request.send("HTTPBody"), Value("data"));
    EXPECT_EQ(request.send("HTTPShouldHandleCookies"), Value(false));

    // The bang form answers true and sets the flag that the query form reads afterwards.
    EXPECT_EQ(request.send("done_loading?"), Value(false));
    EXPECT_EQ(request.send("done_loading!"), Value(true));
    EXPECT_EQ(request.send("done_loading?"), Value(true));
}

TEST(UrlLoadingTest, ErrorDescribesItself)
{
    const Value key = constant("NSLocalizedDescriptionKey");
    // The description travels in userInfo under the localized-description key, and
    // localizedDescription reads it from there.
    const Value error = constant("NSError").send("errorWithDomain:code:userInfo:",
                                                 {Value("NSURLErrorDomain"), Value(-1001),
                                                  Value::dictionary({{key, Value("The request timed out.")}})});
    EXPECT_EQ(error.send("domain"), Value("NSURLErrorDomain"));
    EXPECT_EQ(error.send("code"), Value(-1001));
    EXPECT_EQ(error.send("localizedDescription"), Value("The request timed out."));
    EXPECT_EQ(error.send("userInfo"), Value::dictionary({{key, Value("The request timed out.")}}));

    // An error made without userInfo gets an empty dictionary. Its localizedDescription falls back
    // to a sentence built from the domain and the code.
    auto bare = qw::platform::Error::make("Cushion::HTTP", 7);
    EXPECT_EQ(bare->userInfo(), Value::dictionary());
    EXPECT_EQ(bare->localizedDescription(), "The operation could not be completed (Cushion::HTTP error 7).");
}

TEST(UrlLoadingTest, StatusCodesHaveTheirReasonPhrases)
{
    // Known codes have their own phrase. Other codes fall back to the generic phrase of their
    // hundred range: 226 gives "success", 418 "client error", 599 "server error". Codes outside
    // 100 to 599 give "unknown".
    const std::vector<std::pair<int, const char*>> cases = {
        {100, "continue"}, {200, "ok"}, {204, "no content"}, {226, "success"}, {302, "found"}, {399, "redirection"},
        {404, "not found"}, {418, "client error"}, {503, "service unavailable"}, {599, "server error"}, {42, "unknown"},
        {1234, "unknown"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(qw::platform::HttpUrlResponse::localizedStringForStatusCode(code), text) << code;
    // The class method reaches the same table by selector, so 401 gives "unauthorized".
    EXPECT_EQ(constant("NSHTTPURLResponse").send("localizedStringForStatusCode:", {Value(401)}), Value("unauthorized"));
    // The encoding and credential constants are pinned to fixed numbers, so code that stores or
    // compares them by value keeps working.
    EXPECT_EQ(constant("NSUTF8StringEncoding"), Value(4));
    EXPECT_EQ(constant("NSASCIIStringEncoding"), Value(1));
    EXPECT_EQ(constant("NSISOLatin1StringEncoding"), Value(5));
    EXPECT_EQ(constant("NSUnicodeStringEncoding"), Value(10));
    EXPECT_EQ(constant("NSURLCredentialPersistenceForSession"), Value(1));
}

} // namespace

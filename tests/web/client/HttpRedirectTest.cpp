/*
 * Tests how the HTTP client follows redirects and answers authentication challenges, against
 * routes added before the server starts. The routes are a countdown chain, redirects with 302, 303
 * and 307, a redirect to another scheme, a self-loop, and Basic and Digest endpoints. The Digest
 * endpoint checks answers with its own field parser and OpenSSL's MD5, independently of the
 * client. Tests read the final response, the query's redirect count and the server's record of
 * requests. One test captures the debug log to check that neither the password nor its Basic form
 * is written.
 */
#include "web/client/HttpClientFixture.h"

#include "lib/conveniences/Cushion.h"
#include "platform/web/Url.h"
#include "common/LogCapture.h"

#include <openssl/evp.h>

using qw::runtime::Value;

namespace {

const std::string good_authorization = "Basic YW5uOnNlY3JldA==";  // ann:secret

// EVP_Digest writes `length` bytes, and each byte becomes two lowercase hex digits, high nibble
// first; for example 0xA5 gives "a5".
std::string md5_hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 0x0F];
    }
    return out;
}

// Whether a Digest answer (RFC 7616, MD5, qop auth) proves the password "secret".
bool digest_proves_secret(const std::string& method, const std::string& authorization)
{
    // Only headers in the Digest scheme can pass.
    if (authorization.rfind("Digest ", 0) != 0)
        return false;
    std::map<std::string, std::string> fields;
    // Starts after the seven characters of "Digest ". Quoted values end at the next quote and
    // others at the next comma. For example `Digest username="ann", nc=00000001` gives
    // username=ann and nc=00000001.
    std::size_t at = 7;
    while (at < authorization.size()) {
        const auto equals = authorization.find('=', at);
        if (equals == std::string::npos)
            break;
        std::string key = authorization.substr(at, equals - at);
        // Strips the ", " left over from the previous field before the key.
        key.erase(0, key.find_first_not_of(" ,"));
        std::string value;
        at = equals + 1;
        if (authorization[at] == '"') {
            const auto end = authorization.find('"', at + 1);
            value = authorization.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            const auto end = authorization.find(',', at);
            value = authorization.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? authorization.size() : end;
        }
        fields[key] = value;
    }
    // HA1 = MD5(user:realm:secret), with the password fixed, and HA2 = MD5(method:uri). The
    // expected response is MD5(HA1:nonce:nc:cnonce:qop:HA2). Any missing field reads as empty
    // through operator[].
    const std::string ha1 = md5_hex(fields["username"] + ":" + fields["realm"] + ":secret");
    const std::string ha2 = md5_hex(method + ":" + fields["uri"]);
    const std::string expected = md5_hex(ha1 + ":" + fields["nonce"] + ":" + fields["nc"] + ":" + fields["cnonce"] + ":"
                                         + fields["qop"] + ":" + ha2);
    return fields["username"] == "ann" && fields["response"] == expected;
}

class HttpRedirectTest : public HttpClientFixture {
protected:
    void SetUp() override
    {
        HttpClientFixture::SetUp();
        // The number in the path counts down one per hop until 0 answers "end", so /chain/3 makes
        // four requests.
        on(R"(/chain/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left == 0)
                res.set_content("end", "text/plain");
            else
                res.set_redirect("/chain/" + std::to_string(left - 1));
        });
        // Uses set_redirect's default status, which the no-redirect test expects to be 302, and
        // adds a body that no_redirect must deliver.
        on("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/echo");
            res.set_content("moved", "text/plain");
        });
        // 303 here and 307 below decide whether a POST and its body are kept on the next hop.
        on("/see-other", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 303); });
        on("/temporary", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo", 307); });
        on("/ftp", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("ftp://127.0.0.1/file"); });
        // Redirects to itself for ever, so the client's own limit must stop it.
        on("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
        on("/to-basic", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/basic"); });
        // Only the exact Basic header is accepted; anything else gets a 401 with a Basic
        // challenge.
        on("/basic", [](const httplib::Request& req, httplib::Response& res) {
            if (req.get_header_value("Authorization") == good_authorization) {
                res.set_content("welcome", "text/plain");
                return;
            }
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"quindleway\"");
            res.set_content("denied", "text/plain");
        });
        // Challenges with a fixed nonce and qop auth, and accepts only an answer that
        // digest_proves_secret checks.
        on("/digest", [](const httplib::Request& req, httplib::Response& res) {
            if (digest_proves_secret(req.method, req.get_header_value("Authorization"))) {
                res.set_content("digested", "text/plain");
                return;
            }
            res.status = 401;
            res.set_header("WWW-Authenticate", "Digest realm=\"quindleway\", nonce=\"5eed\", qop=\"auth\", algorithm=MD5");
            res.set_content("denied", "text/plain");
        });
        start_server();
    }

    static std::string address_of(const Value& url) { return url.as<qw::platform::Url>().absoluteString(); }

    // present_credentials true sends the Basic header with the first request, while false waits
    // for a challenge, as the challenge tests show.
    static Value credentials(const char* password, bool present = true)
    {
        return dict({{sym("credentials"), dict({{sym("username"), Value("ann")}, {sym("password"), Value(password)}})},
                     {sym("present_credentials"), Value(present)}});
    }
};

TEST_F(HttpRedirectTest, ChainEndsAtTheLastTargetAndKeepsTheFirst)
{
    Outcome outcome = fetch("get", url("/chain/3"));
    EXPECT_EQ(outcome.response->status_code(), 200);
    EXPECT_EQ(outcome.body(), "end");
    EXPECT_EQ(address_of(outcome.response->url()), url("/chain/0"));
    EXPECT_EQ(address_of(outcome.response->original_url()), url("/chain/3"));
    // 4 for /chain/3: three redirects plus the first request.
    EXPECT_EQ(outcome.query->redirect_count(), 4);  // the first hop counts too

    // With follow_urls false the redirects are still followed to the final body, but url stays the
    // address that was asked for.
    Outcome kept = fetch("get", url("/chain/2"), dict({{sym("follow_urls"), Value(false)}}));
    EXPECT_EQ(kept.body(), "end");
    EXPECT_EQ(address_of(kept.response->url()), url("/chain/2"));
}

TEST_F(HttpRedirectTest, NoRedirectDeliversTheRedirectItself)
{
    Outcome outcome = fetch("get", url("/moved"), dict({{sym("no_redirect"), Value(true)}}));
    EXPECT_EQ(outcome.response->status_code(), 302);
    EXPECT_EQ(outcome.body(), "moved");
    EXPECT_EQ(outcome.header("Location"), "/echo");
    EXPECT_EQ(requests_seen().size(), 1u);
}

TEST_F(HttpRedirectTest, MethodAndBodyFollowTheStatus)
{
    struct Case {
        const char* path;
        std::string method;
        std::string body;
    };
    // 303 and 302 turn the POST into a GET with no body and no Content-Type, while 307 repeats the
    // POST with its body.
    for (const Case& c : {Case {"/see-other", "GET", ""}, Case {"/moved", "GET", ""}, Case {"/temporary", "POST", "words"}}) {
        SCOPED_TRACE(c.path);
        seen.clear();
        Outcome outcome = fetch("post", url(c.path), dict({{sym("payload"), Value("words")}}));
        EXPECT_EQ(outcome.body(), "ok");
        const auto all = requests_seen();
        ASSERT_EQ(all.size(), 2u);
        EXPECT_EQ(all[0].body, "words");
        EXPECT_EQ(all[1].path, "/echo");
        EXPECT_EQ(all[1].method, c.method);
        EXPECT_EQ(all[1].body, c.body);
        EXPECT_EQ(all[1].has_header("Content-Type"), !c.body.empty());
    }
}

TEST_F(HttpRedirectTest, AuthorizationStaysWithItsOrigin)
{
    // A second server on another port, so the redirect leaves the origin.
    httplib::Server other;
    std::string other_authorization = "none";
    other.Get("/echo", [&](const httplib::Request& req, httplib::Response& res) {
        other_authorization = req.get_header_value("Authorization");
        res.set_content("other", "text/plain");
    });
    const int other_port = local_http::free_port();
    ASSERT_TRUE(other.bind_to_port("127.0.0.1", other_port));
    std::thread thread([&] { other.listen_after_bind(); });
    wait_until_running(other);
    on("/elsewhere", [other_port](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("http://127.0.0.1:" + std::to_string(other_port) + "/echo");
    });

    Outcome outcome = fetch("get", url("/elsewhere"), credentials("secret"));
    qw::web::client::Transport::shared().shutdown();  // closes the kept-alive connections
    // Stopped and joined before the checks, so the server thread no longer writes
    // other_authorization.
    other.stop();
    thread.join();
    EXPECT_EQ(outcome.body(), "other");
    EXPECT_EQ(requests_seen().at(0).header("Authorization"), good_authorization);
    // The empty string in place of "none" shows that the handler ran and the header was absent, so
    // Authorization did not follow the redirect to the other origin.
    EXPECT_EQ(other_authorization, "");
}

TEST_F(HttpRedirectTest, RedirectToAnotherSchemeFails)
{
    // The redirect to an ftp address ends in an error in NSURLErrorDomain, and no status code is
    // set.
    Outcome outcome = fetch("get", url("/ftp"));
    EXPECT_EQ(outcome.error_domain(), "NSURLErrorDomain");
    EXPECT_EQ(outcome.error_code(), -1002);
    EXPECT_FALSE(outcome.response->status_code());
}

TEST_F(HttpRedirectTest, EndlessRedirectsStopAfterTwentyNineRequests)
{
    int progress_calls = 0;
    // The progress block shows whether any redirect body was reported as download progress.
    Outcome outcome = fetch("get", url("/loop"), dict({{sym("download_progress"), Value::block([&](qw::runtime::Args) {
        ++progress_calls;
        return Value();
    })}}));
    // Turning the loop longer shows that no second completion arrives.
    turn_for(std::chrono::milliseconds(100));
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.error_domain(), "Cushion::HTTP");
    EXPECT_EQ(outcome.error_code(), -1007);
    EXPECT_EQ(outcome.response->error_message(), Value("Too many redirections"));
    // The client gives up after 29 requests and completes once with an error in its own domain,
    // never calling the progress block.
    EXPECT_EQ(requests_seen().size(), 29u);
    EXPECT_EQ(progress_calls, 0);
    EXPECT_TRUE(outcome.query->done());
}

TEST_F(HttpRedirectTest, ChallengeIsAnsweredOnceWithTheCredentials)
{
    // Without credentials the 401 is delivered as an ordinary response, with no error.
    Outcome anonymous = fetch("get", url("/basic"));
    EXPECT_EQ(anonymous.response->status_code(), 401);
    EXPECT_EQ(anonymous.body(), "denied");
    EXPECT_FALSE(anonymous.response->ok());
    EXPECT_TRUE(anonymous.response->error().isNil());

    seen.clear();
    // With present_credentials false the first request goes without a header, and the challenge is
    // answered with the Basic header.
    Outcome answered = fetch("get", url("/basic"), credentials("secret", false));
    EXPECT_EQ(answered.response->status_code(), 200);
    EXPECT_EQ(answered.body(), "welcome");
    auto all = requests_seen();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(all[0].has_header("Authorization"));
    EXPECT_EQ(all[1].header("Authorization"), good_authorization);

    seen.clear();
    // With a wrong password the header is sent up front and the 401 is answered once. The
    // delivered 401 keeps the challenge header but has a nil body and an error.
    Outcome refused = fetch("get", url("/basic"), credentials("wrong"));
    turn_for(std::chrono::milliseconds(50));
    EXPECT_EQ(refused.calls, 1);
    EXPECT_EQ(refused.response->status_code(), 401);
    EXPECT_EQ(refused.header("WWW-Authenticate"), "Basic realm=\"quindleway\"");
    EXPECT_TRUE(refused.response->body().isNil());
    EXPECT_EQ(refused.error_code(), -1012);
    // Two requests: the one with the preemptive header and the single answer to the challenge.
    EXPECT_EQ(requests_seen().size(), 2u);
}

TEST_F(HttpRedirectTest, DigestChallengeIsAnsweredInItsScheme)
{
    Outcome answered = fetch("get", url("/digest"), credentials("secret"));
    EXPECT_EQ(answered.response->status_code(), 200);
    EXPECT_EQ(answered.body(), "digested");
    const auto all = requests_seen();
    // At least two requests, since only the first and the last are checked.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].header("Authorization"), "Basic YW5uOnNlY3JldA==");  // the preemptive header
    // The Digest route refuses the Basic header, and the client answers its challenge in the
    // Digest scheme.
    EXPECT_EQ(all.back().header("Authorization").rfind("Digest ", 0), 0u);
    seen.clear();

    Outcome refused = fetch("get", url("/digest"), credentials("wrong"));
    EXPECT_EQ(refused.response->status_code(), 401);
    // The wrong password ends in a 401 with an error and a single completion.
    EXPECT_EQ(refused.error_code(), -1012);
    EXPECT_EQ(refused.calls, 1);
}

TEST_F(HttpRedirectTest, DebugLogNeverShowsThePassword)
{
    qw::platform::LogCapture log;
    // Debug is on only around the fetch and is reset to nil afterwards; /to-basic adds a redirect
    // so that the log records a second hop.
    qw::conveniences::Cushion::set_debug(Value(true));
    Outcome outcome = fetch("get", url("/to-basic"), credentials("secret", false));
    qw::conveniences::Cushion::set_debug(Value());
    EXPECT_EQ(outcome.body(), "welcome");
    EXPECT_TRUE(log.contains("auth challenged, answered with credentials: "));
    EXPECT_TRUE(log.contains("#2 HTTP redirect_count: "));
    EXPECT_TRUE(log.contains("[FILTERED]"));
    // Every captured entry is checked for the password and for the Basic form in
    // good_authorization without its trailing "==".
    for (const auto& entry : log.entries()) {
        EXPECT_EQ(entry.find("secret"), std::string::npos) << entry;
        EXPECT_EQ(entry.find("YW5uOnNlY3JldA"), std::string::npos) << entry;
    }
}

} // namespace

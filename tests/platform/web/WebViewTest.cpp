/*
 * Drives a WebView end to end over a fake HTML engine, a fixed text measurer and a manual run
 * loop. Because of the manual loop, loads, policy questions and finish announcements happen only
 * when a test runs the loop. The fixture installs these process-wide services in SetUp and puts
 * the earlier ones back in TearDown. It also defines a runtime delegate class whose finish and
 * policy methods record into the fixture's fields. Separate tests cover resolving web addresses
 * and the XdgUrlOpener, which hands an address to an external program as one argument.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/FakeHtmlEngine.h"
#include "common/FakeUrlOpener.h"
#include "common/FixedTextMeasurer.h"
#include "common/LogCapture.h"
#include "platform/classes/Registration.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/services/XdgUrlOpener.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebView.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"
#include "runtime/RuntimeError.h"

using namespace qw::platform;
namespace fs = std::filesystem;
using qw::runtime::Value;

namespace {

// Binary mode writes the text byte for byte, with no newline translation.
void writeFile(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

fs::path testFolder()
{
    // Builds a folder under HOME named after the running test. It is emptied and recreated on each
    // call, so files left by an earlier run cannot change the results.
    fs::path folder = fs::path(std::getenv("HOME")) / "web-view-fake" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A web view of 300 × 200 on the fake engine and a manual run loop. The delegate records
// the finished loads and the addresses put to the policy, and answers with `decision`,
// or keeps the listener when the decision is "later".
class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the library's classes so the classNamed lookups below find them.
        registerLibrary();
        // With this loop installed as the main loop, the view's deferred work waits in it and runs
        // only on run_until_idle.
        RunLoop::install_main(&loop);
        // install returns the measurer that was in place, which is kept so TearDown can restore
        // it.
        previousMeasurer = TextMeasurer::install(std::make_shared<FixedTextMeasurer>(0.5, 1.25));
        previousEngine = HtmlEngine::install(engine);
        view = std::make_shared<WebView>(Rect{0, 0, 300, 200});
        auto& rt = qw::runtime::Runtime::instance();
        // The delegate's methods capture this, so they record into the fixture of the test that is
        // running.
        auto& cls = rt.defineClass("WebViewTestDelegate", &rt.classNamed("NSObject"));
        cls.define(WebView::FinishLoadSelector, [this](const qw::runtime::Call& c) {
            // The finish callback must receive the view as its first argument and the main frame
            // as its second.
            EXPECT_EQ(&c.arg(0).as<WebView>(), view.get());
            EXPECT_EQ(&c.arg(1).as<WebFrame>(), view->mainFrame().get());
            ++finished;
            return Value();
        });
        cls.define(WebView::PolicySelector, [this](const qw::runtime::Call& c) {
            // Records the original URL taken from the action dictionary in argument 1. Argument 2
            // must carry the same address as text.
            asked.push_back(c.arg(1).asDictionary().fetch(Value(WebView::OriginalUrlKey)).asText());
            EXPECT_EQ(c.arg(2).asText(), asked.back());
            // Argument 4 is the decision listener. For "later" it is kept in pending; otherwise
            // the decision text, such as use or ignore, is sent to it as a selector.
            if (decision == "later")
                pending = c.arg(4);
            else
                c.arg(4).asObject().send(qw::runtime::Symbol(decision));
            return Value();
        });
        delegate = cls.newInstance().asObject().shared_from_this();
        view->setFrameLoadDelegate(delegate);
        view->setPolicyDelegate(delegate);
    }
    void TearDown() override
    {
        // Drops the view and any held listener before draining the loop. It then restores the
        // engine, the measurer and the main loop in reverse order of installing, so the next test
        // starts with the services that were there before.
        view.reset();
        pending = Value();
        loop.run_until_idle();
        HtmlEngine::install(previousEngine);
        TextMeasurer::install(previousMeasurer);
        RunLoop::install_main(nullptr);
    }

    ManualRunLoop loop;
    std::shared_ptr<FakeHtmlEngine> engine = std::make_shared<FakeHtmlEngine>();
    std::shared_ptr<HtmlEngine> previousEngine;
    std::shared_ptr<const TextMeasurer> previousMeasurer;
    std::shared_ptr<WebView> view;
    std::shared_ptr<qw::runtime::Object> delegate;
    // The default "use" lets every navigation go ahead.
    std::string decision = "use";
    Value pending;
    int finished = 0;
    std::vector<std::string> asked;
};

} // namespace

TEST_F(WebViewTest, LoadingFinishesOnTheRunLoopAndANewerLoadSupersedesAnOlderOne)
{
    view->loadHTMLString("<div id=\"content\">first</div>", "/tmp");
    // loadHTMLString only queues the work. The view reports loading, but nothing is parsed, asked
    // or announced until the loop runs.
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(finished, 0);
    EXPECT_TRUE(asked.empty()); // the policy is asked from the loop too
    // A second load through the main frame, made before the loop runs, replaces the first. So only
    // "second" is parsed, one finish is announced and the policy is asked once.
    view->mainFrame()->loadHTMLString("<div id=\"content\">second</div>", "/tmp");
    loop.run_until_idle();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(view->isLoading());
    ASSERT_EQ(engine->parsed.size(), 1u);
    EXPECT_EQ(engine->parsed[0].html, "<div id=\"content\">second</div>");
    EXPECT_EQ(asked, (std::vector<std::string>{"file:///tmp/"}));
    EXPECT_EQ(view->mainFrameURL(), "file:///tmp/");
    // Every finished load is announced again.
    view->loadHTMLString("<p>third</p>", "");
    loop.run_until_idle();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(asked.back(), "about:blank");
}

TEST_F(WebViewTest, ThePolicyDecidesEveryNavigationOnceEvenLater)
{
    // Ignoring a navigation means nothing is parsed, no finish is announced and loading ends.
    decision = "ignore";
    view->loadHTMLString("<p>page</p>", "/tmp");
    loop.run_until_idle();
    EXPECT_TRUE(engine->parsed.empty());
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(view->isLoading());

    decision = "later";
    // With the listener held back, the view stays loading until the listener answers.
    view->loadHTMLString("<p>page</p>", "/tmp");
    loop.run_until_idle();
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(pending.isObject());
    pending.asObject().send("use");
    pending.asObject().send("ignore"); // too late: the first answer counts
    loop.run_until_idle();
    EXPECT_EQ(engine->parsed.size(), 1u);
    EXPECT_EQ(finished, 1);

    // Without a delegate that answers the policy, navigations go ahead.
    view->setPolicyDelegate(nullptr);
    view->loadHTMLString("<p>again</p>", "/tmp");
    // A nil policy delegate lets the navigation go ahead and finish.
    loop.run_until_idle();
    EXPECT_EQ(finished, 2);
}

TEST_F(WebViewTest, FollowedLinksResolveAgainstThePageAndLoadLocalPagesInPlace)
{
    fs::path folder = testFolder();
    writeFile(folder / "next page.html", "<div id=\"content\">next</div>");
    // The href is escaped ("next%20page.html") while followLink gets the raw name. Both resolve to
    // the same escaped file URL.
    view->loadHTMLString("<a href=\"next%20page.html\">next</a>", folder.string());
    loop.run_until_idle();
    LogCapture log;

    view->followLink("next page.html");
    const std::string next = "file://" + (folder / "next%20page.html").string();
    // The policy is asked at once inside followLink, but the finish is announced only when the
    // loop runs, so finished is still 1 here.
    EXPECT_EQ(asked.back(), next);
    EXPECT_EQ(finished, 1); // announced from the loop
    loop.run_until_idle();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(engine->parsed.back().html, "<div id=\"content\">next</div>");
    // The new page's base is its own file address, so its relative links resolve from its folder.
    EXPECT_EQ(engine->parsed.back().baseUrl, next);
    EXPECT_EQ(view->mainFrameURL(), next);

    // A web address that the policy lets through is not loaded: the view has no network.
    view->followLink("https://example.com/extensions");
    loop.run_until_idle();
    // A non-file address that passes the policy is logged and dropped: finished stays 2 and the
    // view is not loading.
    EXPECT_EQ(asked.back(), "https://example.com/extensions");
    EXPECT_EQ(finished, 2);
    EXPECT_FALSE(view->isLoading());
    EXPECT_TRUE(log.contains("not loading \"https://example.com/extensions\": only pages from local files are shown"));

    // A missing local file is also only logged, and the main frame URL stays at the last page
    // loaded.
    view->followLink("missing.html");
    loop.run_until_idle();
    EXPECT_EQ(finished, 2);
    EXPECT_TRUE(log.contains("the file cannot be read"));
    EXPECT_EQ(view->mainFrameURL(), next);
}

TEST_F(WebViewTest, ScriptsAnswerAnElementsScrollHeightAndNothingElse)
{
    // The fake engine answers this scroll height for any element it finds.
    engine->setScrollHeight(112);
    view->loadHTMLString("<div id=\"content\"><p>hint</p></div>", "");
    loop.run_until_idle();
    // Either quote style, spaces around the argument and a trailing semicolon are all accepted for
    // this single expression form.
    for (const char* script : {"document.getElementById('content').scrollHeight;", "document.getElementById(\"content\").scrollHeight",
                               "  document.getElementById( 'content' ).scrollHeight ; "}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString(script), "112");
    }
    // An unknown element id gives an empty string, not an error.
    EXPECT_EQ(view->stringByEvaluatingJavaScriptFromString("document.getElementById('missing').scrollHeight;"), "");
    // Any other script raises RuntimeError. That includes the accepted form followed by a second
    // statement, and the same form asking for another property.
    for (const char* script : {"document.title", "alert(1)", "document.getElementById('content').scrollHeight; alert(1)",
                               "document.getElementById('content').offsetHeight"}) {
        SCOPED_TRACE(script);
        EXPECT_THROW(view->stringByEvaluatingJavaScriptFromString(script), qw::runtime::RuntimeError);
    }
}

TEST_F(WebViewTest, WithoutAnEngineTheLoadIsLoggedAndNeverFinishes)
{
    // With no engine installed, the load is logged and dropped. TearDown still restores the engine
    // that was saved.
    HtmlEngine::install(nullptr);
    LogCapture log;
    view->loadHTMLString("<p>page</p>", "");
    loop.run_until_idle();
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(view->isLoading());
    EXPECT_TRUE(log.contains("no HTML engine is installed"));
}

TEST_F(WebViewTest, ByNameWebViewsLoadReportAndMeasureAndTheWorkspaceOpensAddresses)
{
    auto& rt = qw::runtime::Runtime::instance();
    auto send = [&](const Value& receiver, const char* name, std::vector<Value> args = {}) {
        return rt.send(receiver, name, std::span<const Value>(args.data(), args.size()), Value());
    };
    // The frame is passed as a list of four numbers.
    Value webView = send(send(rt.classNamed("WebView").self(), "alloc"), "initWithFrame:", {Value::list({Value(0), Value(0), Value(258), Value(74)})});
    send(webView, "setFrameLoadDelegate:", {Value(delegate)});
    EXPECT_EQ(send(webView, "frameLoadDelegate").objectPointer(), delegate);
    // Points the fixture at the by-name instance, so the delegate's identity checks compare
    // against it.
    view = webView.pointerAs<WebView>();
    engine->setScrollHeight(40);
    // A nil base URL is accepted, just like the empty string earlier.
    send(send(webView, "mainFrame"), "loadHTMLString:baseURL:", {Value("<div id=\"content\">hint</div>"), Value()});
    loop.run_until_idle();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(send(webView, "stringByEvaluatingJavaScriptFromString:", {Value("document.getElementById('content').scrollHeight;")}).asText(), "40");

    auto opener = std::make_shared<FakeUrlOpener>();
    // The opener that was in place is put back right after the call, before any check can fail.
    auto previous = UrlOpener::install(opener);
    Value workspace = send(rt.classNamed("NSWorkspace").self(), "sharedWorkspace");
    // openURL: answers truthy when the opener accepts the address; the fake only records it.
    EXPECT_TRUE(send(workspace, "openURL:", {Value("https://example.com/")}).truthy());
    UrlOpener::install(previous);
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://example.com/"}));
    EXPECT_EQ(rt.resolveConstant(WebView::OriginalUrlKey).asText(), "WebActionOriginalURLKey");
}

TEST(WebAddress, ResolvesAgainstFolderPathsAndUrlsAndNamesLocalFiles)
{
    fs::path folder = testFolder();
    struct Case {
        std::string base, reference, expected;
    } cases[] = {
        {folder.string(), "icon.png", "file://" + (folder / "icon.png").string()},
        {"file:///app/", "/res/float.css", "file:///res/float.css"},
        {"file:///app/resources/", "../page.html#top", "file:///app/page.html#top"},
        {"file:///app/", "/My Files/ünï.css", "file:///My%20Files/%C3%BCn%C3%AF.css"},
        {"file:///app/", "https://example.com/a?b=1", "https://example.com/a?b=1"},
        {"", "/res/x.html", "file:///res/x.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base + " + " + c.reference);
        // A plain folder path works as a directory base. A leading slash replaces the base path,
        // and ".." climbs one folder and keeps the fragment. Spaces and non-ASCII letters are
        // percent-encoded as UTF-8 bytes, and an absolute address passes through unchanged. Even
        // an empty base resolves an absolute path to a file URL. A refused resolution would show
        // as "(none)".
        EXPECT_EQ(web_address::resolve(c.base, c.reference).value_or("(none)"), c.expected);
    }
    // localFile undoes the percent-encoding and drops the query and the fragment. Non-file schemes
    // give nullopt.
    EXPECT_EQ(web_address::localFile("file:///My%20Files/%C3%BCn%C3%AF.css?x#y"), fs::path("/My Files/ünï.css"));
    EXPECT_EQ(web_address::localFile("https://example.com/a"), std::nullopt);
    // The scheme is lowercased. A text starting with '-' has no scheme.
    EXPECT_EQ(web_address::scheme("HTTPS://example.com"), "https");
    EXPECT_EQ(web_address::scheme("-x"), std::nullopt);
}

TEST(XdgUrlOpener, PassesTheAddressAsOneArgumentWithoutAShellAndRefusesNonAddresses)
{
    fs::path folder = testFolder();
    fs::path script = folder / "opener";
    fs::path out = folder / "arguments";
    writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out.string() + ".tmp\"\nmv \"" +
                          out.string() + ".tmp\" \"" + out.string() + "\"\n");
    // owner_all includes execute permission, so the script can be run.
    fs::permissions(script, fs::perms::owner_all);
    // The address contains a space, a semicolon followed by a command, and $(...). If a shell read
    // it, the command would run and create "pwned".
    const std::string url = "https://example.com/?q=a b;touch " + (folder / "pwned").string() + "&x=$(id)";
    XdgUrlOpener opener(script.string());
    ASSERT_TRUE(opener.open(url));
    // The program may finish after open returns, so the test polls for the output file, up to 500
    // × 10 ms, which is 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Exactly one line equal to the address shows that it arrived as a single, unaltered argument.
    EXPECT_EQ(text, url + "\n");
    EXPECT_FALSE(fs::exists(folder / "pwned"));

    LogCapture log;
    // Option-like text, a relative name and the empty string are all refused.
    for (const char* bad : {"--help", "notes.txt", ""})
        EXPECT_FALSE(opener.open(bad)) << bad;
    EXPECT_TRUE(log.contains("not opening \"--help\": it is not an absolute address"));
    // A program path that does not exist makes open return false.
    EXPECT_FALSE(XdgUrlOpener(folder / "no-such-program").open("https://example.com/"));
}

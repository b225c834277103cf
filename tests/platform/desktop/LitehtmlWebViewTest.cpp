/*
 * Drives a WebView on the litehtml engine inside a real window and checks what it lays out, draws
 * and does on clicks. A fixture installs a manual run loop and the engine, and gives each test its
 * own folder of pages, style sheets and images. It also attaches a runtime-defined delegate that
 * counts finished loads and answers every policy question with the fixture's current decision.
 * Tests load HTML and turn the loop until idle, because loading completes on the loop. They then
 * read layout back through JavaScript scrollHeight, pixels through the window's cairo surface, and
 * links through the document's link areas.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/LogCapture.h"
#include "platform/desktop/LitehtmlEngine.h"
#include "platform/foundation/ManualRunLoop.h"
#include "platform/foundation/RunLoop.h"
#include "platform/views/Application.h"
#include "platform/views/Event.h"
#include "platform/views/Window.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebView.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

using namespace qw::platform;
namespace fs = std::filesystem;
using qw::runtime::Value;

namespace {

// A colour without alpha, compared as a whole so a failed pixel check names all three channels.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
// Lets gtest print an Rgb in a failed expectation as rgb(r,g,b) instead of raw bytes.
[[maybe_unused]] std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")"; }

[[maybe_unused]] void writeFile(const fs::path& file, const std::string& text)
{
    // Writes the bytes unchanged, since the binary mode prevents any newline translation; the
    // stream is a temporary, so the file is closed at the end of the statement.
    std::ofstream(file, std::ios::binary) << text;
}

// A PNG of w × h in one colour.
[[maybe_unused]] void writePng(const fs::path& file, int w, int h, double r, double g, double b)
{
    // The channels are cairo's 0 to 1 doubles, so (1, 0, 0) is pure red and 0.6 is about 153 of
    // 255.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The file is written only after the paint, and the context is destroyed before the surface it
    // draws on.
    cairo_surface_write_to_png(s, file.c_str());
    cairo_surface_destroy(s);
}

// A web view on the real engine in a 600 × 400 window, flush with the window's top-left
// corner, on a manual run loop. Pages, style sheets and images live in a folder of
// their own; the delegate records what the view tells it.
class LitehtmlWebView : public ::testing::Test {
protected:
    // Each test starts from a fresh shared Application with the manual loop as the main run loop,
    // so nothing posted runs until the test turns the loop.
    void SetUp() override
    {
        Application::resetShared();
        RunLoop::install_main(&loop);
        // install returns the engine that was in place, which TearDown puts back.
        previousEngine = HtmlEngine::install(std::make_shared<desktop::LitehtmlEngine>());
        // The folder is named after the running test and wiped, so files left by an earlier run or
        // another test cannot satisfy a lookup.
        folder = fs::path(std::getenv("HOME")) / "web-view" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The view matches the window's 600 × 400 size at its origin, so view coordinates and
        // surface pixels coincide, which pixel() and click() rely on.
        window = std::make_shared<Window>(Rect{0, 0, 600, 400});
        window->makeKeyAndOrderFront();
        view = std::make_shared<WebView>(Rect{0, 0, 600, 400});
        window->contentView()->addSubview(view);

        auto& rt = qw::runtime::Runtime::instance();
        auto& cls = rt.defineClass("LitehtmlWebViewDelegate", &rt.classNamed("NSObject"));
        // Counts each finished load; the link test shows this count moves only when the loop runs.
        cls.define(WebView::FinishLoadSelector, [this](const qw::runtime::Call&) {
            ++finished;
            return Value();
        });
        cls.define(WebView::PolicySelector, [this](const qw::runtime::Call& c) {
            // Argument 1 is the action dictionary; its original URL is recorded, so tests can
            // check which address was asked about and in what order.
            asked.push_back(c.arg(1).asDictionary().fetch(Value(WebView::OriginalUrlKey)).asText());
            // Argument 4 receives the fixture's decision as a message. "use" lets the navigation
            // go ahead, and "ignore" leaves the current page in place.
            c.arg(4).asObject().send(decision);
            return Value();
        });
        // The fixture keeps the delegate alive through a shared pointer, and the view receives it
        // as both the frame-load and the policy delegate.
        delegate = cls.newInstance().asObject().shared_from_this();
        view->setFrameLoadDelegate(delegate);
        view->setPolicyDelegate(delegate);
    }
    // The window and view are released before the loop is drained. Any work they posted on the way
    // out then runs while the litehtml engine and the loop are still installed. Only after that
    // are the previous engine and no main loop restored.
    void TearDown() override
    {
        window.reset();
        view.reset();
        loop.run_until_idle();
        HtmlEngine::install(previousEngine);
        RunLoop::install_main(nullptr);
    }

    void load(const std::string& html)
    {
        // The folder is the base URL, so relative src and href values such as "red.png" or
        // "next.html" resolve to files in it.
        view->loadHTMLString(html, folder.string());
        // Loading finishes on the run loop, so without this turn the view would still show the
        // previous page.
        loop.run_until_idle();
    }
    int scrollHeight(const char* id = "content")
    {
        // Asks the page itself, so the answer is whatever layout the engine made, margins
        // collapsed or not.
        std::string answer = view->stringByEvaluatingJavaScriptFromString(std::string("document.getElementById('") + id + "').scrollHeight;");
        // An empty answer, as for an id with no element, would make std::stoi throw; -1 marks it
        // instead.
        return answer.empty() ? -1 : std::stoi(answer);
    }
    // The colour at (x, y) from the view's top-left corner.
    Rgb pixel(int x, int y)
    {
        // Paints anything pending first, so the surface shows the current layout.
        window->displayIfNeeded();
        cairo_surface_t* s = window->surface();
        // Rows are found by stride, which can be wider than four bytes times the width, never by
        // width alone.
        auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        std::uint32_t v = reinterpret_cast<std::uint32_t*>(row)[x];
        // An ARGB32 pixel is one native-endian 32-bit word holding alpha, red, green and blue from
        // the top byte down; alpha is dropped. For example, 0xff00ff00 gives {0, 255, 0}.
        return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
    }
    void click(double x, double y)
    {
        for (auto type : {Event::Type::LeftMouseDown, Event::Type::LeftMouseUp}) {
            // Event positions count y up from the bottom of the 400-high window, so a view y of 10
            // becomes 390.
            Event e = Event::mouse(type, {x, 400 - y});
            e.setWindow(window);
            Application::shared().sendEvent(e);
        }
    }

    ManualRunLoop loop;
    std::shared_ptr<HtmlEngine> previousEngine;
    fs::path folder;
    std::shared_ptr<Window> window;
    std::shared_ptr<WebView> view;
    std::shared_ptr<qw::runtime::Object> delegate;
    // Sent to the policy listener on each question; tests change it between clicks to steer
    // navigation.
    qw::runtime::Symbol decision{"use"};
    int finished = 0;
    std::vector<std::string> asked;
};

} // namespace

// Asserts only that the snapshot file could be written; the picture itself is for looking at. The
// style sheet is linked by absolute path from inside the content element.
TEST_F(LitehtmlWebView, SnapshotOfAStyledPage)
{
    writePng(folder / "swatch.png", 48, 48, 0.95, 0.6, 0.2);
    writeFile(folder / "icon.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
              "<circle cx='20' cy='20' r='18' fill='#4a90d9'/><path d='M12 20 l6 6 l10 -12' stroke='white' stroke-width='4' fill='none'/></svg>");
    writeFile(folder / "page.css",
              "body { font-family: 'Avenir Next'; color: #333; margin: 16px; }\n"
              "h1 { font-family: kmSBBICsf; color: rgb(120, 140, 110); font-size: 26px; margin: 0 0 8px; }\n"
              ".card { border: 2px solid #4a90d9; border-radius: 12px; background: #eef4fb; padding: 10px 14px; margin-top: 12px; }\n"
              ".card img { float: right; margin-left: 10px; }\n"
              "a { color: #d9534f; }\n");
    load("<div id=\"content\"><link href=\"" + (folder / "page.css").string() + "\" type=\"text/css\" rel=\"stylesheet\">"
         "<h1>Welcome to Quindleway!</h1>"
         "<p>Quindleway is a simple tool that makes it <b>natural</b> and <i>easy</i> to get started on meaningful work "
         "from the moment you sit down at your computer. <a href=\"next.html\">Read more</a></p>"
         "<img src=\"swatch.png\" style=\"float:right\"/>"
         "<ul><li>Plan your day</li><li>Stay focused</li></ul>"
         "<div class=\"card\"><img src=\"icon.svg\"/><b>Tip:</b> hit Super+Escape to show or hide the overlay, "
         "wherever you are.</div></div>");
    fs::path snapshots = fs::path(std::getenv("HOME")) / "snapshots";
    fs::create_directories(snapshots);
    ASSERT_TRUE(window->writeSnapshot(snapshots / "web_view_page.png"));
}

TEST_F(LitehtmlWebView, TheContentHeightIsTheContentElementsScrollHeightAsTheStyleSays)
{
    // The content element gets 7 px of top padding and 3 px of bottom padding; .tall gets 100 px
    // of height with 10 px margins.
    writeFile(folder / "float.css", "#content { padding: 7px 0 3px; }\n.tall { height: 100px; margin: 10px 0; }\n");
    const std::string link = "<link href=\"" + (folder / "float.css").string() + "\" type=\"text/css\" rel=\"stylesheet\">";
    struct Case {
        const char* what;
        std::string html;
        int height;
    } cases[] = {
        // The child's margins fold into the content element's, as in any browser.
        {"plain", "<div id=\"content\"><div style=\"height:100px;margin:10px 0\"></div></div>", 100},
        {"padded", "<div id=\"content\" style=\"padding:5px\"><div style=\"height:100px;margin:10px 0\"></div></div>", 130},
        {"style sheet linked by path inside the element",
         "<div id=\"content\">" + link + "<div class=\"tall\"></div></div>", 7 + 10 + 100 + 10 + 3},
        {"overflowing float", "<div id=\"content\"><div style=\"float:left;width:10px;height:80px\"></div>x</div>", 80},
        {"border not counted", "<div id=\"content\" style=\"border:4px solid\"><div style=\"height:50px\"></div></div>", 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case loads into the same view, so each answer must come from the newly loaded
        // page.
        load(c.html);
        EXPECT_EQ(scrollHeight(), c.height);
    }
    // Asking about an id that no element has gives the -1 of scrollHeight().
    EXPECT_EQ(scrollHeight("missing"), -1);
}

TEST_F(LitehtmlWebView, TextWrapsAtTheViewWidthAndTheHeightFollows)
{
    load("<div id=\"content\" style=\"font-size:20px;line-height:25px\">Quindleway is a simple tool that makes it natural "
         "and easy to get started on meaningful work from the moment you sit down at your computer.</div>");
    // At 600 px the text takes at least two 25 px lines, and any height must be a whole number of
    // lines.
    const int wide = scrollHeight();
    EXPECT_GE(wide, 2 * 25);
    EXPECT_EQ(wide % 25, 0);
    // The new size is laid out at once, since scrollHeight is read without turning the loop.
    view->setFrameSize({200, 400});
    const int narrow = scrollHeight();
    EXPECT_GE(narrow, 2 * wide);
    EXPECT_EQ(narrow % 25, 0);
    EXPECT_LE(view->document()->contentSize().width, 200);
    view->setFrameSize({2000, 400});
    // At 2000 px the whole sentence fits on one 25 px line.
    EXPECT_EQ(scrollHeight(), 25);
}

// An address or any word wider than the view breaks inside itself onto further lines
// instead of running past the view's edge, where it would be cut off; ordinary words still
// wrap whole (TextWrapsAtTheViewWidthAndTheHeightFollows).
TEST_F(LitehtmlWebView, AWordWiderThanTheViewBreaksInsideItself)
{
    view->setFrameSize({200, 400});
    load("<div id=\"content\" style=\"font-size:20px;line-height:25px\">Open https://example.com/"
         + std::string(80, 'x') + "/end</div>");
    EXPECT_LE(view->document()->contentSize().width, 200);
    // The long address cannot fit in 200 px, so it must be broken across at least four 25 px
    // lines.
    EXPECT_GE(scrollHeight(), 4 * 25);
}

TEST_F(LitehtmlWebView, AClickedLinkAsksThePolicyAndUseLoadsARelativePageIntoTheView)
{
    writeFile(folder / "next.html", "<div id=\"content\"><div style=\"height:42px\"></div></div>");
    // Loading the page itself goes through the policy once, asking about the folder's file URL,
    // which is why asked already holds base.
    load("<p style=\"margin:0\"><a href=\"next.html\">Next page</a> <a href=\"https://example.com/\">Web</a></p>");
    EXPECT_EQ(finished, 1);
    auto links = view->document()->linkAreas();
    ASSERT_EQ(links.size(), 2u);
    const std::string base = "file://" + folder.string() + "/";
    EXPECT_EQ(asked, (std::vector<std::string>{base}));

    // Over a link the pointer is a pointing hand.
    for (auto [x, y, cursor] : {std::tuple{links[0].midX(), links[0].midY(), Cursor::PointingHand},
                                std::tuple{links[0].maxX() + 2, links[0].midY(), Cursor::Arrow}}) {
        Event move = Event::mouse(Event::Type::MouseMoved, {x, 400 - y});
        move.setWindow(window);
        Application::shared().sendEvent(move);
        EXPECT_EQ(window->currentCursor(), cursor) << x;
    }

    // A click that ends outside the link follows nothing.
    Event down = Event::mouse(Event::Type::LeftMouseDown, {links[0].midX(), 400 - links[0].midY()});
    down.setWindow(window);
    Application::shared().sendEvent(down);
    // The mouse-up position is in window coordinates, well away from the link.
    Event up = Event::mouse(Event::Type::LeftMouseUp, {500, 100});
    up.setWindow(window);
    Application::shared().sendEvent(up);
    // Only the initial load has been asked about, so the press alone followed nothing.
    EXPECT_EQ(asked.size(), 1u);

    decision = qw::runtime::Symbol("ignore");
    click(links[1].midX(), links[1].midY());
    EXPECT_EQ(asked.back(), "https://example.com/");
    // Even with the loop turned, an ignored navigation starts no load and leaves the URL at the
    // base.
    loop.run_until_idle();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view->mainFrameURL(), base);

    decision = qw::runtime::Symbol("use");
    click(links[0].midX(), links[0].midY());
    EXPECT_EQ(asked.back(), base + "next.html");
    // "use" only schedules the load: the count moves when the loop runs.
    EXPECT_EQ(finished, 1);
    loop.run_until_idle();
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(view->mainFrameURL(), base + "next.html");
    // The next page's 42 px child shows that its content replaced the first page.
    EXPECT_EQ(scrollHeight(), 42);
}

TEST_F(LitehtmlWebView, ImagesBackgroundsAndRoundedBordersAreDrawn)
{
    writePng(folder / "red.png", 30, 20, 1, 0, 0);
    writeFile(folder / "blue.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><rect width='20' height='20' fill='#0000ff'/></svg>");
    // The PNG is shown as a block, so the scaled SVG begins on the line below it, at y = 20.
    load("<body style=\"margin:0\"><img src=\"red.png\" style=\"display:block\"><img src=\"blue.svg\" width=\"40\" height=\"40\">"
         "<div style=\"position:absolute;left:100px;top:100px;width:100px;height:60px;background:#00ff00;"
         "border:4px solid #000000;border-radius:20px\"></div></body>");
    constexpr Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0}, black{0, 0, 0}, white{255, 255, 255};
    // The PNG at its own size, the SVG scaled to the size asked for.
    EXPECT_EQ(pixel(0, 0), red);
    // With 30 × 20 at its own size, (29, 19) is its last pixel and x = 30 is already the white
    // page.
    EXPECT_EQ(pixel(29, 19), red);
    EXPECT_EQ(pixel(30, 10), white);
    EXPECT_EQ(pixel(1, 21), blue);
    // The 20 px SVG is drawn at 40 × 40 from y = 20, so it covers y 20 to 59 and x 0 to 39.
    EXPECT_EQ(pixel(39, 59), blue);
    EXPECT_EQ(pixel(41, 40), white);
    // The box: its fill, its border on each side, and its rounded-off corner.
    EXPECT_EQ(pixel(150, 130), green);
    // Each side has 4 px of border around a 100 × 60 box placed at (100, 100), so the borders fill
    // x 100 to 103 and 204 to 207, and y 100 to 103.
    EXPECT_EQ(pixel(102, 130), black);
    EXPECT_EQ(pixel(150, 101), black);
    EXPECT_EQ(pixel(205, 130), black);
    // Inside the outer square corner, but outside the 20 px rounding, so the page shows through.
    EXPECT_EQ(pixel(101, 101), white);
    EXPECT_EQ(pixel(104, 110), black); // on the curve of the corner
    EXPECT_EQ(pixel(110, 112), green);

    LogCapture log;
    load("<img src=\"missing.png\"><p>still drawn</p>");
    // A missing image is reported in the log with its full file URL, and loading goes on.
    EXPECT_TRUE(log.contains("cannot load the image \"file://" + folder.string() + "/missing.png\""));
}


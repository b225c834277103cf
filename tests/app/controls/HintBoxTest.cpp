/*
 * Tests the floating hint box. The box either wraps an HTML fragment in a page linked to float.css
 * and loads it through a fake HTML engine, or takes a supplied view; it is then measured, resized,
 * shown and placed beside a target with a pointer. SetUp installs the fake engine and keeps the
 * previous one, which TearDown restores. SetUp also defines a recording controller class whose
 * completeHides method stores the created box's height and alpha at each call. create repeats the
 * controller's steps by message: make the box at 1265, 590, add it, set its parent, optional view,
 * controller and edge, draw, then set the string and, only without a view, the content.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ControlsFixture.h"
#include "app/controls/Palette.h"
#include "app/controls/QWFloatBox.h"
#include "app/controls/QWFloatPointer.h"
#include "common/FakeHtmlEngine.h"
#include "common/LogCapture.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/Bundle.h"
#include "platform/views/Layer.h"
#include "platform/web/WebView.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

constexpr const char* TaskHint = "<h2>Actions</h2><p>Call the bank</p><h2>Why?</h2><p>Rent is due</p>";

class HintBoxTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        engine = std::make_shared<platform::FakeHtmlEngine>();
        // install hands back the engine it replaced, which TearDown puts back so later tests see
        // the original.
        previousEngine = platform::HtmlEngine::install(engine);
        // The hint-box controller's part: it records what the box tells it, and what the
        // box looked like at that moment.
        auto& rt = runtime::Runtime::instance();
        auto& cls = rt.defineClass("RecordingFloatController", &rt.classNamed("NSObject"));
        // The method reads the box through the weak pointer set in create, so recording does not
        // keep the box alive.
        cls.define("completeHides", [this](const runtime::Call&) {
            auto b = created.lock();
            seenAtCompleteHides.push_back({b->frame().height(), b->alphaValue()});
            return Value();
        });
        controller = cls.newInstance().asObject().shared_from_this();
    }
    void TearDown() override
    {
        platform::HtmlEngine::install(previousEngine);
        ControlsFixture::TearDown();
    }

    // What the hint-box controller's create: does, by name.
    std::shared_ptr<QWFloatBox> create(const std::string& html, Value view = Value(), const char* edge = "right",
                                       platform::Size size = {284, 100})
    {
        auto& rt = runtime::Runtime::instance();
        Value box = rt.classNamed("QWFloatBox").send("alloc").send("initWithFrame:", {platform::rectValue({{1265, 590}, size})});
        // created is set before any message that could lead to completeHides, so the recorder can
        // always find the box.
        created = box.pointerAs<QWFloatBox>();
        Value content(window->contentView());
        content.send("addSubview:", {box});
        box.send("setParent:", {content});
        if (!view.isNil())
            box.send("setView:", {view});
        box.send("setController:", {Value(controller)});
        box.send("setEdge:", {Value(edge)});
        box.send("draw");
        box.send("string=", {Value(html)});
        // Only a box without a view of its own gets HTML content, so with a view the engine parses
        // nothing.
        if (view.isNil())
            box.send("setContent:", {Value(html)});
        return box.pointerAs<QWFloatBox>();
    }

    std::shared_ptr<platform::FakeHtmlEngine> engine;
    std::shared_ptr<platform::HtmlEngine> previousEngine;
    std::shared_ptr<runtime::Object> controller;
    std::weak_ptr<QWFloatBox> created;
    struct Seen {
        double height;
        double alpha;
    };
    std::vector<Seen> seenAtCompleteHides;
};

TEST_F(HintBoxTest, TheFragmentIsLoadedBehindALinkToTheStyleSheet)
{
    auto box = create(TaskHint);
    auto& bundle = platform::Bundle::mainBundle();
    const std::string css = bundle.pathForResource("float", "css")->string();
    const std::string page = "<div id=\"content\"><link href=\"" + css + "\" type=\"text/css\" rel=\"stylesheet\">" +
                             TaskHint + "</div>";
    // pageFor wraps the fragment in a content div, after a stylesheet link to the bundle's
    // float.css path.
    EXPECT_EQ(QWFloatBox::pageFor(TaskHint, bundle), page);
    // Parsing runs on the loop, so the loop must go idle before the engine's record is read.
    loop.run_until_idle();
    ASSERT_EQ(engine->parsed.size(), 1u);
    EXPECT_EQ(engine->parsed[0].html, page);
    EXPECT_EQ(engine->parsed[0].baseUrl, bundle.bundleURL());
    EXPECT_EQ(box->string(), TaskHint);
}

TEST_F(HintBoxTest, WithoutTheStyleSheetThePageHasNoLinkAndSaysSo)
{
    platform::LogCapture log;
    // A fresh temporary directory used as the bundle has no float.css, so the page is built with
    // no link and a log line names the missing file.
    auto empty = std::filesystem::temp_directory_path() / "qw-hint-no-css";
    std::filesystem::create_directories(empty);
    EXPECT_EQ(QWFloatBox::pageFor("<p>x</p>", platform::Bundle(empty)), "<div id=\"content\"><p>x</p></div>");
    EXPECT_TRUE(log.contains("float.css"));
    std::filesystem::remove_all(empty);
}

TEST_F(HintBoxTest, ABoxStaysTransparentUntilItsPageIsMeasuredThenResizesTellsAndShows)
{
    // The fake engine will report 112 as the page's measured height.
    engine->setScrollHeight(112);
    auto box = create(TaskHint);
    // Before measuring, the 284 by 100 shell insets the inner box by 3 (278 by 94), and the
    // content sits 8 in from that with 20 off each dimension (258 by 74).
    EXPECT_EQ(box->box()->frame(), (Rect{3, 3, 278, 94}));
    EXPECT_EQ(box->content()->frame(), (Rect{8, 8, 258, 74}));
    ASSERT_TRUE(box->positionRelativeTo(*window->contentView(), "right", 10, 0));
    box->show();
    // Shown before measuring, the shell, the inner box and the pointer all stay fully transparent,
    // and the controller has not been told.
    EXPECT_EQ(box->alphaValue(), 0);
    EXPECT_EQ(box->box()->alphaValue(), 0);
    EXPECT_EQ(box->pointer()->alphaValue(), 0);
    EXPECT_TRUE(seenAtCompleteHides.empty());

    loop.run_until_idle();
    // 112 + 30 = 142: the shell 151, the inner box 144, the content 134 at y 1.
    ASSERT_EQ(seenAtCompleteHides.size(), 1u);
    // The controller is told once, while the box already has its new height but is still
    // transparent.
    EXPECT_EQ(seenAtCompleteHides[0].height, 151);
    EXPECT_EQ(seenAtCompleteHides[0].alpha, 0);
    EXPECT_EQ(box->frame().height(), 151);
    EXPECT_EQ(box->box()->frame().height(), 144);
    EXPECT_EQ(box->content()->frame(), (Rect{8, 1, 258, 134}));
    EXPECT_EQ(box->alphaValue(), 1);
    EXPECT_EQ(box->box()->alphaValue(), 1);
    EXPECT_EQ(box->pointer()->alphaValue(), 1);
    // In the view tree: the inner box in the shell, the content in it, the pointer
    // beside the shell and above it.
    EXPECT_EQ(box->box()->superview(), box.get());
    EXPECT_EQ(box->content()->superview(), box->box().get());
    // The pointer is the last subview of the content view, so it is drawn over the shell.
    EXPECT_EQ(window->contentView()->subviews().back(), box->pointer());
}

TEST_F(HintBoxTest, AMeasureThatIsNotAWholeNumberCountsAsNothing)
{
    platform::LogCapture log;
    auto box = create(TaskHint);
    // A string measure is logged and counts as 0: 0 + 30 + 9 gives a 39-high shell.
    box->contentReady(Value("12px"));
    EXPECT_EQ(box->frame().height(), 39);
    EXPECT_TRUE(log.contains("12px"));
    // 40.9 gives 79, which is 40 + 30 + 9, so the fraction is dropped.
    box->contentReady(Value(40.9));
    EXPECT_EQ(box->frame().height(), 79);
}

TEST_F(HintBoxTest, ASuppliedViewIsMeasuredInsideDraw)
{
    auto list = std::make_shared<platform::View>();
    auto box = create("tasks", Value(list), "bottom", {600, 240});
    // With a supplied view, the measuring and the controller call both happen inside draw.
    ASSERT_EQ(seenAtCompleteHides.size(), 1u);
    // 214 + 30 = 244: the shell 253, the inner box 246, the content 236 at y 1; its top
    // stays where it was (y 590 - 13).
    EXPECT_EQ(box->frame(), (Rect{1265, 577, 600, 253}));
    EXPECT_EQ(box->box()->frame(), (Rect{3, 3, 594, 246}));
    EXPECT_EQ(box->content(), list);
    EXPECT_EQ(list->frame(), (Rect{8, 1, 574, 236}));
    EXPECT_EQ(box->alphaValue(), 1);
    // A supplied view is used as the content, so no page is parsed.
    EXPECT_TRUE(engine->parsed.empty());
}

TEST_F(HintBoxTest, PlacementFollowsTheEdgeGivenAndThePointerTheBoxsOwn)
{
    auto targetView = std::make_shared<platform::View>(Rect{100, 200, 400, 40});
    window->contentView()->addSubview(targetView);

    auto right = create("a");
    EXPECT_TRUE(right->positionRelativeTo(*targetView, "right", 10, 99));
    // x is the target's right edge at 500 plus 10. y 170 plus half the 100 height gives 220, the
    // target's middle; the 99 passed as y does not show in the result.
    EXPECT_EQ(right->frame().origin, (platform::Point{510, 170}));
    EXPECT_EQ(right->pointer()->frame(), (Rect{485, 169.5, 100, 65}));

    right->setHeight(120 - 0);
    // setHeight adds 9 for the shell, so 120 gives 129.
    EXPECT_EQ(right->frame().height(), 129);
    EXPECT_EQ(right->frame().minY(), 170 - 15.75);

    auto below = create("b", Value(), "bottom");
    // Before any resize the inner box is 94 high: the top ends 6 - y above the target.
    EXPECT_TRUE(below->positionRelativeTo(*targetView, "bottom", 77, 20));
    // x 158 centres the 284-wide box on the target's middle x of 300 (300 - 142); y is the
    // target's 200 less the inner box's 94 and the given 20.
    EXPECT_EQ(below->frame().origin, (platform::Point{300 - 142, 200 - 94 - 20}));
    EXPECT_EQ(below->pointer()->frame(), (Rect{300 - 142 + 142 - 44, 86 + 94, 65, 100}));

    // An edge that is neither right nor bottom places the box at the given x and y unchanged.
    EXPECT_TRUE(below->positionRelativeTo(*targetView, "left", 7, 8));
    EXPECT_EQ(below->frame().origin, (platform::Point{7, 8}));

    auto flat = std::make_shared<platform::View>(Rect{10, 10, 0, 40});
    window->contentView()->addSubview(flat);
    // A zero-wide target makes placement return false and leaves the origin where it was.
    EXPECT_FALSE(below->positionRelativeTo(*flat, "right", 1, 1));
    EXPECT_EQ(below->frame().origin, (platform::Point{7, 8}));
}

TEST_F(HintBoxTest, HidingTakesThePointerAlong)
{
    auto box = create("a");
    box->show();
    // Hiding the box hides its pointer too, and unhiding it by message shows the pointer again.
    box->setHidden(true);
    EXPECT_TRUE(box->isHidden());
    EXPECT_TRUE(box->pointer()->isHidden());
    Value(box).send("setHidden:", {Value(false)});
    EXPECT_FALSE(box->pointer()->isHidden());
    // hide takes both the box and the pointer out of the view tree.
    Value(box).send("hide");
    EXPECT_EQ(box->superview(), nullptr);
    EXPECT_EQ(box->pointer()->superview(), nullptr);
    // A second hide on a box already removed still returns, and the box stays borderless.
    Value(box).send("hide");
    EXPECT_EQ(box->borderType(), platform::Box::NoBorder);
}

TEST_F(HintBoxTest, AnEdgeOtherThanRightOrBottomGetsNoPointer)
{
    auto box = create("a", Value(), "top");
    EXPECT_EQ(box->pointer(), nullptr);
    box->show();
    box->setPosition(10, 10);
    // Without a pointer, setHeight still adds 9: 50 gives 59.
    box->setHeight(50);
    EXPECT_EQ(box->frame().height(), 59);
}

TEST_F(HintBoxTest, ThePointerDrawsItsTwoTriangles)
{
    auto box = create("a");
    box->show();
    // A measure of 62 resizes the box before it is placed at 200, 100, which puts the pointer at x
    // 175.
    box->contentReady(Value(62));
    box->setPosition(200, 100);
    // The layer behind is painted 0, 0, 0, so any pixel the pointer leaves unpainted reads
    // 0x000000.
    window->contentView()->setWantsLayer(true);
    window->contentView()->layer().setBackgroundColor(platform::Colour::from_bytes(0, 0, 0));
    auto p = box->pointer()->frame();
    ASSERT_EQ(p.origin, (platform::Point{175, 100}));
    // Along the base the outline shows; inside the triangle, white; outside, nothing.
    EXPECT_EQ(pixel(175 + 29, 100 + 34), 0xf0f0f0u);
    EXPECT_EQ(pixel(175 + 20, 100 + 50), 0xffffffu);
    EXPECT_EQ(pixel(175 + 10, 100 + 10), 0x000000u);
}

} // namespace

/*
 * Tests the table column helpers and the layer helpers of layouts, and how a view draws a gradient
 * sublayer. TableStage builds a layout around one table view and applies each helper in a context
 * on that table, optionally with a block. The layer tests make layouts whose root is a layer and
 * check how gradient colours are converted. They also render a window with Cairo and read pixel
 * colours back.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "layout/LayoutTestSupport.h"
#include "lib/layout/CAGradientLayerHelpers.h"
#include "lib/layout/CALayerHelpers.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TableColumn.h"
#include "platform/controls/TableView.h"
#include "platform/views/GradientLayerObject.h"
#include "platform/views/Window.h"

using namespace qw;
using namespace qw::layout;
using namespace qw::layout::test;
using platform::Colour;
using platform::Rect;
using runtime::Symbol;

namespace {

Value make(const char* className)
{
    // Creates the object with alloc followed by init, both sent through the runtime.
    return platform::platformClass(className).self().send(Symbol("alloc")).send(Symbol("init"));
}

// A layout holding one table view; style calls are made in a context on it.
struct TableStage {
    std::shared_ptr<Layout> layout;
    Value table;

    TableStage()
    {
        // The test class is defined once and shared by every TableStage, while each stage makes
        // and builds its own layout.
        static TestLayoutClass cls = [] {
            TestLayoutClass c;
            c.layout([](Layout& l) {
                l.root(sym("root"), Value(), block([&l] {
                    l.add(platform::platformClass("NSTableView").self(), sym("table"));
                }));
            });
            return c;
        }();
        layout = cls.make();
        layout->view();
        table = layout->get(sym("table"));
    }

    Value on(const char* name, std::vector<Value> args, Value blk = Value())
    {
        Value result;
        // apply runs in a context whose target is the table, so helper names resolve against the
        // table. blk is passed on as the block of the call.
        layout->context(table, block([&] { result = layout->apply(name, args, blk); }));
        return result;
    }
};

std::string header(const Value& column) { return column.send(Symbol("headerCell")).send(Symbol("stringValue")).toText(); }

TEST(TableHelpers, ColumnsAreAddedAndFoundByIdentifier)
{
    TableStage stage;
    Value titled;
    Value first = stage.on("add_column", {Value("site")});
    // Inside the block the new column is the target, so title sets its header and returns the
    // title.
    Value second = stage.on("add_table_column", {Value("when")}, block([&] { titled = stage.layout->apply("title", {Value("When?")}); }));
    EXPECT_EQ(first.send(Symbol("identifier")).toText(), "site");
    EXPECT_EQ(header(first), "site");
    EXPECT_EQ(header(second), "When?");
    EXPECT_EQ(second.send(Symbol("identifier")).toText(), "when");
    EXPECT_EQ(titled, Value("When?"));

    // A ready column keeps its own identifier and header; one added without the helper
    // is found too.
    Value ready = make("NSTableColumn");
    ready.send(Symbol("setIdentifier:"), {Value("own")});
    ready.send(Symbol("headerCell")).send(Symbol("setStringValue:"), {Value("Own")});
    // A ready column is added and returned as it is, keeping its own identifier and header.
    EXPECT_EQ(stage.on("add_column", {ready}), ready);
    EXPECT_EQ(header(ready), "Own");
    Value direct = platform::platformClass("NSTableColumn").self().send(Symbol("alloc")).send(Symbol("initWithIdentifier:"), {Value("direct")});
    stage.table.send(Symbol("addTableColumn:"), {direct});
    EXPECT_EQ(stage.on("column", {Value("direct")}), direct);
    EXPECT_EQ(stage.on("table_column", {Value("site")}), first);
    // The four columns are site, when, own and direct.
    EXPECT_EQ(stage.table.send(Symbol("tableColumns")).asList().size(), 4u);

    bool ran = false;
    // An unknown identifier raises ArgumentError quoting it, and the block is not run.
    std::string message = messageOf([&] { stage.on("column", {Value("missing")}, block([&] { ran = true; })); }, "ArgumentError");
    EXPECT_NE(message.find("\"missing\""), std::string::npos) << message;
    EXPECT_FALSE(ran);
}

TEST(LayerHelpers, LayerLayoutsBuildTreesOfTheirOwnLayerClass)
{
    TestLayoutClassOf<CALayerHelpers> plain;
    Value child;
    plain.layout([&](CALayerHelpers& l) { child = l.add(platform::platformClass("CALayer").self(), sym("child")); });
    auto layout = plain.make();
    // layer() builds the layout, and for CALayerHelpers its root is a CALayer.
    Value root = layout->layer();
    EXPECT_EQ(runtime::Runtime::instance().classOf(root).name(), "CALayer");
    EXPECT_EQ(child.send(Symbol("superlayer")), root);
    EXPECT_EQ(root.send(Symbol("sublayers")).asList().size(), 1u);
    // Removing the child by id detaches it from its superlayer.
    layout->remove(sym("child"));
    EXPECT_TRUE(child.send(Symbol("superlayer")).isNil());

    TestLayoutClassOf<CAGradientLayerHelpers> gradient;
    gradient.layout([](CAGradientLayerHelpers& l) { l.add(platform::platformClass("CALayer").self()); });
    // For the gradient helpers the root is a CAGradientLayer, whatever class the added child has.
    EXPECT_EQ(runtime::Runtime::instance().classOf(gradient.make()->layer()).name(), "CAGradientLayer");
}

TEST(LayerHelpers, GradientColoursAreConvertedAndOtherEntriesRefused)
{
    TestLayoutClassOf<CAGradientLayerHelpers> cls;
    cls.layout([](CAGradientLayerHelpers& l) { l.root(sym("root")); });
    auto layout = cls.make();
    Value layer = layout->layer();
    Value red = platform::colourValue(Colour(1, 0, 0));
    Value blueRef = platform::cgColorValue(Colour(0, 0, 1));
    Value set;
    // Colour values are converted to CGColor, while a value that is already a CGColor is kept as
    // it is, as the returned list shows.
    layout->context(layer, block([&] { set = layout->apply("colors", {Value::list({red, blueRef})}); }));
    auto& gradient = *layer.pointerAs<platform::GradientLayerObject>();
    ASSERT_EQ(gradient.colors().size(), 2u);
    EXPECT_EQ(gradient.colors()[0], Colour(1, 0, 0));
    EXPECT_EQ(set.asList()[1], blueRef);
    EXPECT_EQ(runtime::Runtime::instance().classOf(set.asList()[0]).name(), "CGColor");
    // An empty list clears the colours.
    layout->context(layer, block([&] { layout->apply("colors", {Value::list({})}); }));
    EXPECT_TRUE(gradient.colors().empty());
    // An entry that is neither kind of colour raises TypeError quoting the entry.
    std::string message = messageOf(
        [&] { layout->context(layer, block([&] { layout->apply("colors", {Value::list({red, Value("teal")})}); })); },
        "TypeError");
    EXPECT_NE(message.find("\"teal\""), std::string::npos) << message;
}

struct Rgb {
    int r, g, b;
};

// The surface is flushed so that pending drawing reaches the data. Cairo image rows run from the
// top down, so a y counted from the bottom becomes row h - 1 - y. Each pixel is read as 32 bits,
// with red, green and blue in bits 16-23, 8-15 and 0-7.
Rgb pixel(cairo_surface_t* s, int x, int yFromBottom)
{
    cairo_surface_flush(s);
    int h = cairo_image_surface_get_height(s);
    auto* row = cairo_image_surface_get_data(s) + (h - 1 - yFromBottom) * cairo_image_surface_get_stride(s);
    auto* p = reinterpret_cast<std::uint32_t*>(row) + x;
    return {int((*p >> 16) & 0xff), int((*p >> 8) & 0xff), int(*p & 0xff)};
}

TEST(LayerHelpers, AViewsGradientSublayerIsDrawnBottomToTop)
{
    // The test runs with and without a flipped view. In both cases the first colour must be at the
    // bottom and the second at the top.
    for (bool flipped : {false, true}) {
        auto window = std::make_shared<platform::Window>(Rect{0, 0, 100, 100});
        auto view = std::make_shared<platform::View>(Rect{0, 0, 100, 100});
        view->setFlipped(flipped);
        window->contentView()->addSubview(view);
        Value gradient = platform::platformClass("CAGradientLayer").self().send(Symbol("layer"));
        gradient.send(Symbol("setFrame:"), {platform::rectValue({10, 10, 80, 80})});
        gradient.send(Symbol("setColors:"), {Value::list({platform::cgColorValue(Colour(1, 0, 0)), platform::cgColorValue(Colour(0, 0, 1))})});
        Value(view).send(Symbol("layer")).send(Symbol("addSublayer:"), {gradient});
        window->display();
        // The layer spans 10 to 90 on both axes. y 11 is near its bottom edge, y 88 is near its
        // top, and (5, 5) lies outside it.
        Rgb bottom = pixel(window->surface(), 50, 11), top = pixel(window->surface(), 50, 88), outside = pixel(window->surface(), 5, 5);
        EXPECT_GT(bottom.r, 240) << flipped;
        EXPECT_LT(bottom.b, 15) << flipped;
        EXPECT_GT(top.b, 240) << flipped;
        EXPECT_LT(top.r, 15) << flipped;
        // Outside the layer the pixel is white, so its channels sum to 3 * 255.
        EXPECT_EQ(outside.r + outside.g + outside.b, 3 * 255) << flipped;
        // A layer taken out between two draws leaves nothing behind.
        gradient.send(Symbol("removeFromSuperlayer"));
        window->display();
        Rgb gone = pixel(window->surface(), 50, 50);
        EXPECT_EQ(gone.r + gone.g + gone.b, 3 * 255) << flipped;
        // The view's layer outlives its view without harm.
        Value held = Value(view).send(Symbol("layer"));
        held.send(Symbol("addSublayer:"), {gradient});
        // The view and window are dropped while held still refers to the layer, and the calls
        // below must then run without them.
        view->removeFromSuperview();
        view.reset();
        window.reset();
        held.send(Symbol("setBackgroundColor:"), {platform::cgColorValue(Colour(0, 1, 0))});
        gradient.send(Symbol("setColors:"), {Value::list({})});
        EXPECT_TRUE(held.send(Symbol("backgroundColor")).isNil());
    }
}

} // namespace

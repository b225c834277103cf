/*
 * Draws one window holding buttons, text fields, a text view, a box, pop-up buttons, a date picker
 * and a table in a scroll view, with real text measurement. The result is saved as a PNG beside
 * the test binary. The test then loads the PNG back and checks that the listed controls changed
 * pixels away from the window's background colour where they stand, and that a strip between them
 * did not.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/controls/Box.h"
#include "platform/controls/Button.h"
#include "platform/controls/ControlFixture.h"
#include "platform/controls/DatePicker.h"
#include "platform/controls/PopUpButton.h"
#include "platform/controls/PopUpList.h"
#include "platform/controls/ScrollView.h"
#include "platform/controls/TableView.h"
#include "platform/controls/TextField.h"
#include "platform/controls/TextView.h"
#include "platform/graphics/Image.h"
#include "runtime/Call.h"

using namespace qw::platform;
using qw::runtime::Call;
using qw::runtime::Runtime;
using qw::runtime::Value;

// Renders one window with each standard control, measured and drawn with Pango, to
// controls-gallery.png beside the test executable (in the build folder), for a person to
// look at.
class GalleryTest : public ControlFixture {};

TEST_F(GalleryTest, RendersEveryControlToAPng)
{
    // Installing null drops the fixture's fixed measurer, so the text is measured for real;
    // TearDown still restores the measurer saved in SetUp.
    TextMeasurer::install(nullptr);
    // The fixture's window is replaced by a larger one, and the same pointer is released in
    // TearDown.
    window = std::make_shared<Window>(Rect{0, 0, 640, 400});
    // These background bytes are the reference colour that inked compares against below.
    window->setBackgroundColor(Colour::from_bytes(251, 250, 244));
    window->makeKeyAndOrderFront();
    View& root = *window->contentView();

    auto button = std::make_shared<Button>(Rect{20, 350, 120, 28});
    button->setTitle("Get to Work");
    root.addSubview(button);
    auto pressed = std::make_shared<Button>(Rect{150, 350, 100, 28});
    pressed->setTitle("Pressed");
    pressed->setHighlighted(true);
    root.addSubview(pressed);
    auto plain = std::make_shared<Button>(Rect{260, 350, 90, 28});
    plain->setTitle("Borderless");
    plain->setBordered(false);
    root.addSubview(plain);

    auto icon = std::make_shared<Button>(Rect{360, 350, 90, 28});
    icon->setTitle("Timer");
    icon->cell()->setBezelStyle(ButtonCell::RoundRect);
    icon->cell()->setImage(Image::fromSvgData(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="14" height="14"><circle cx="7" cy="7" r="6" fill="none" stroke="#868f79" stroke-width="2"/><path d="M7 3v4h3" stroke="#868f79" stroke-width="2" fill="none"/></svg>)"));
    root.addSubview(icon);

    auto field = std::make_shared<TextField>(Rect{20, 305, 200, 26});
    field->setPlaceholderString("What’s your task?");
    root.addSubview(field);
    auto filled = std::make_shared<TextField>(Rect{230, 305, 200, 26});
    filled->setStringValue("Write the report");
    root.addSubview(filled);
    window->makeFirstResponder(filled.get());
    // Starting at offset 6 of "Write the report", the three selected characters are "the".
    filled->setSelectedRange(6, 3);

    auto text = std::make_shared<TextView>(Rect{20, 200, 200, 90});
    text->setString("Notes wrap inside the view, line after line, as a user writes them.");
    root.addSubview(text);

    auto box = std::make_shared<Box>(Rect{230, 200, 200, 90});
    box->setBoxType(Box::Custom);
    box->setFillColor(Colour::from_bytes(247, 251, 237));
    box->setBorderColor(Colour(0, 0, 0, 0.15));
    box->setCornerRadius(8);
    box->setTitle("");
    root.addSubview(box);

    auto popUp = std::make_shared<PopUpButton>(Rect{20, 160, 150, 25});
    popUp->addItemsWithTitles({"Never", "5 minutes", "10 minutes", "15 minutes"});
    popUp->selectItemAtIndex(1);
    root.addSubview(popUp);
    auto open = std::make_shared<PopUpButton>(Rect{200, 60, 150, 25});
    open->addItemsWithTitles({"Sound off", "Chime", "Bell", "Gong"});
    root.addSubview(open);

    auto picker = std::make_shared<DatePicker>(Rect{470, 240, 150, 148});
    picker->setDatePickerStyle(DatePicker::ClockAndCalendar);
    picker->setBordered(false);
    picker->setDateValue(qw::runtime::Time::local(2026, 12, 18, 9, 0));
    root.addSubview(picker);

    // A list of sites in a scroll view, with alternating rows and one selected.
    auto& rt = Runtime::instance();
    auto& cls = rt.defineClass("GalleryList", &rt.classNamed("NSObject"));
    // Eight rows of 25 points make 200 points, the scroll view's full height.
    cls.define("numberOfRowsInTableView:", [](const Call&) { return Value(std::int64_t(8)); });
    cls.define("tableView:heightOfRow:", [](const Call&) { return Value(25.0); });
    cls.define("tableView:viewForTableColumn:row:", [](const Call& c) {
        auto f = std::make_shared<TextField>();
        f->setBezeled(false);
        f->setDrawsBackground(false);
        f->setEditable(false);
        f->setFont(Font::system(13));
        // The third argument is the row index, so each row shows its own number.
        f->setStringValue("site-" + std::to_string(c.arg(2).asInteger()) + ".example");
        return Value(f);
    });
    auto list = cls.newInstance().asObject().shared_from_this();
    auto scroll = std::make_shared<ScrollView>(Rect{470, 20, 150, 200});
    scroll->setHasVerticalScroller(true);
    auto table = std::make_shared<TableView>();
    scroll->setDocumentView(table);
    table->setUsesAlternatingRowBackgroundColors(true);
    table->setDelegate(list);
    table->setDataSource(list);
    table->addTableColumn(std::make_shared<TableColumn>("column_one"));
    table->reloadData();
    // Row 2 is selected after reloadData, once the rows exist.
    table->selectRow(2);
    root.addSubview(scroll);

    // The list is opened after the pop-up is placed in the window, and item 2 is highlighted so
    // the snapshot shows an open list.
    open->openList();
    ASSERT_TRUE(open->isListOpen());
    open->list()->setHighlighted(2);

    // On Linux, /proc/self/exe links to the running executable, so the file lands in its folder.
    auto file = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "controls-gallery.png";
    ASSERT_TRUE(window->writeSnapshot(file));

    // The picture is the window, and each control left ink on the background where it
    // stands (window points are y-up, the picture's rows top-down).
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(png), 640);
    ASSERT_EQ(cairo_image_surface_get_height(png), 400);
    const unsigned char* data = cairo_image_surface_get_data(png);
    int stride = cairo_image_surface_get_stride(png);
    auto inked = [&](const Rect& r) {
        int marked = 0;
        // Window y runs upward and image rows run downward, so a frame from y 350 to 378 covers
        // rows 22 to 49.
        for (int y = 400 - int(r.maxY()); y < 400 - int(r.minY()); ++y)
            for (int x = int(r.minX()); x < int(r.maxX()); ++x) {
                const unsigned char* px = data + y * stride + x * 4; // B, G, R, A
                // A pixel counts as ink when its channel differences from the background add up to
                // more than 24.
                if (std::abs(px[2] - 251) + std::abs(px[1] - 250) + std::abs(px[0] - 244) > 24)
                    ++marked;
            }
        return marked;
    };
    for (auto& control : std::vector<std::shared_ptr<View>>{button, field, text, box, popUp, picker, scroll, open})
        EXPECT_GT(inked(control->frame()), 20) << control->frame().minX() << "," << control->frame().minY();
    // The strip lies between the box's right edge at 430 and the picker and scroll view at 470.
    EXPECT_EQ(inked({436, 100, 28, 90}), 0); // the gap between the controls stays background
    cairo_surface_destroy(png);
}

/*
 * Builds one window that shows the app's drawn controls in fixed looks, for a screenshot test that
 * checks their pixels. makeGalleryTarget makes a runtime object whose listed methods only append
 * their own names to a caller-owned vector. build passes that object to the controls as action
 * target and as controller, and places each control on the content view at an absolute frame with
 * the origin at the bottom left. showStates must run after build: it puts kept controls into
 * pressed, disabled, hovered, focused and selected states. The actions vector is captured by
 * reference, so it must outlive the target.
 */
#include "ControlsGallery.h"

#include "app/controls/Palette.h"
#include "app/controls/QWBox.h"
#include "app/controls/QWButtonCell.h"
#include "app/controls/QWFormRow.h"
#include "app/controls/QWHamburger.h"
#include "app/controls/QWHamburgerCell.h"
#include "app/controls/QWIconButton.h"
#include "app/controls/QWImageButton.h"
#include "app/controls/QWImageButtonCell.h"
#include "app/controls/QWTableView.h"
#include "app/controls/QWTextField.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextField.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/views/Event.h"
#include "runtime/Call.h"
#include "runtime/Dictionary.h"
#include "runtime/List.h"
#include "runtime/Runtime.h"

using namespace qw;
using namespace qw::app;
using platform::Rect;
using runtime::Value;

namespace {

// HTML shown by both hint boxes; the right box gets it both as its string and as its content.
constexpr const char* TaskHint =
    "<h2>Actions</h2><p>Call the bank about the rent transfer and ask for the new form.</p>"
    "<h2>Why?</h2><p>The landlord needs the money by Friday.</p>";

// Looks an image up by name through the runtime's NSImage class method imageNamed: and converts
// the answer with imageFrom.
std::shared_ptr<platform::Image> image(const char* name)
{
    return platform::imageFrom(runtime::Runtime::instance().classNamed("NSImage").send("imageNamed:", {Value(name)}));
}

// A grey, borderless, read-only, unselectable text field with no background, added to parent. Its
// font size defaults to 11.
std::shared_ptr<platform::TextField> label(platform::View& parent, const std::string& text, Rect frame, double size = 11)
{
    auto l = std::make_shared<platform::TextField>(frame);
    l->setStringValue(text);
    l->setEditable(false);
    l->setSelectable(false);
    l->setBordered(false);
    l->setBezeled(false);
    l->setDrawsBackground(false);
    l->setFont(platform::Font::system(size));
    l->setTextColor(platform::Colour::from_bytes(110, 110, 110));
    parent.addSubview(l);
    return l;
}

// The dictionary form a footer button is described in: symbol keys text, target and fontSize.
Value describe(const char* text, const std::shared_ptr<runtime::Object>& target, double size)
{
    return Value::dictionary({{Value::symbol("text"), Value(text)},
                              {Value::symbol("target"), Value(target)},
                              {Value::symbol("fontSize"), Value(size)}});
}

// A borderless QWButton with a white centred 13-point title. It falls back to the system font when
// Avenir Next cannot be found. The cell takes the fill at rest and the fill while pressed.
std::shared_ptr<QWButton> rounded(platform::View& parent, const char* title, Rect frame, platform::Colour original,
                                  platform::Colour pressed)
{
    auto b = QWButton::make(frame);
    b->setBordered(false);
    b->setAttributedTitle(platform::AttributedString(
        title, {platform::Font::named("Avenir Next", 13).value_or(platform::Font::system(13)), Palette::White,
                platform::TextAlignment::Center}));
    b->qwCell()->setOriginalColor(original);
    b->qwCell()->setHighlightColor(pressed);
    parent.addSubview(b);
    return b;
}

} // namespace

// Defines the class GalleryTarget as a subclass of NSObject, with one method per listed name. Each
// method pushes its name, a pointer to the string literal captured by value, and returns an empty
// Value.
std::shared_ptr<runtime::Object> makeGalleryTarget(std::vector<std::string>& actions)
{
    auto& rt = runtime::Runtime::instance();
    auto& cls = rt.defineClass("GalleryTarget", &rt.classNamed("NSObject"));
    for (const char* name : {"get_to_work_action", "stop_early_action", "task_complete_action",
                             "return_to_tasks_action", "completeHides", "updateHeight:", "dateSelected"})
        cls.define(name, [&actions, name](const runtime::Call&) {
            actions.push_back(name);
            return Value();
        });
    return cls.newInstance().asObject().shared_from_this();
}

ControlsGallery ControlsGallery::build(const std::shared_ptr<runtime::Object>& target, unsigned styleMask)
{
    ControlsGallery g;
    // 1000 × 730 window. Every frame below is in content-view points, with y growing upward, so
    // the title at y 700 sits near the top and the footers sit near the bottom.
    g.window = std::make_shared<platform::Window>(Rect{10, 10, 1000, 730}, styleMask);
    g.window->setBackgroundColor(app::palette_detail::device(251, 250, 244));
    platform::View& root = *g.window->contentView();

    label(root, "Quindleway: the drawn controls", {20, 700, 600, 24}, 16);

    // Footer bars: 3 buttons in the session screens' size, 2 in the ZaradiDazo screen's
    // (an inert empty one first).
    g.footer = QWButtonFooter::make({20, 20, 600, 55});
    for (const char* t : {"Get to Work", "Stop Early", "Task Complete!"})
        g.footer->addButton(describe(t, target, 17));
    g.footer->drawButtons();
    root.addSubview(g.footer);
    // Keeps only the QWFooterButton subviews, in the order subviews() gives them. showStates later
    // reads entries 1 and 2 with at(), which throws when fewer than three were found.
    for (auto& v : g.footer->subviews())
        if (auto b = std::dynamic_pointer_cast<QWFooterButton>(v))
            g.footerButtons.push_back(b);
    auto second = QWButtonFooter::make({20, 85, 600, 55});
    second->addButton(describe("", target, 13));
    second->addButton(describe("Return to Tasks", target, 13));
    second->drawButtons();
    root.addSubview(second);

    g.rating = QWRatingSelector::make({20, 150, 510, 78});
    root.addSubview(g.rating);

    // Padded fields: empty with a placeholder, with text, and a read-only label.
    auto makeField = [&](Rect frame, const char* text, const char* placeholder, bool editable) {
        auto f = QWNiceTextField::make(frame);
        f->setFillColor(Palette::White);
        f->setCornerRadius(4);
        f->field()->setBordered(false);
        f->field()->setBezeled(false);
        f->field()->setFont(platform::Font::named("Avenir Next", 17).value_or(platform::Font::system(17)));
        f->field()->setTextColor(Palette::Sage);
        f->field()->setPlaceholderString(placeholder);
        f->field()->setStringValue(text);
        f->field()->setEditable(editable);
        f->updateFieldFrame();
        root.addSubview(f);
        return f;
    };
    makeField({20, 240, 190, 40}, "", "Task", true);
    // The field that showStates gives the keyboard to.
    g.field = makeField({220, 240, 190, 40}, "Call the bank", "", true);
    // Read-only, with a one-point sage line border, unlike the two editable fields.
    auto minutes = makeField({420, 240, 100, 40}, "minutes", "", false);
    minutes->setBorderType(platform::Box::LineBorder);
    minutes->setBorderWidth(1);
    minutes->setBorderColor(Palette::Sage);

    // Rounded buttons: normal, pressed, disabled, and the sidebar's with their icons.
    rounded(root, "Edit", {20, 305, 60, 28}, Palette::Sage, platform::Colour::from_bytes(140, 150, 127));
    auto pressed = rounded(root, "Delete", {90, 305, 60, 28}, Palette::Sage, platform::Colour::from_bytes(92, 102, 80));
    // Held highlighted so its pressed colour is drawn without a click.
    pressed->setHighlighted(true);
    // Its highlight colour equals its rest colour, so a press changes nothing. At half alpha it
    // reads as disabled.
    auto disabled = rounded(root, "Add Again", {160, 305, 80, 28}, Palette::Sage, Palette::Sage);
    disabled->setEnabled(false);
    disabled->setAlphaValue(0.5);
    for (auto [title, icon, x, alpha] : {std::tuple{"Today", "sidebar_icon_today", 250.0, 0.8},
                                         std::tuple{"Settings", "sidebar_icon_settings", 430.0, 1.0}}) {
        auto b = QWButton::make({x, 290, 170, 60});
        b->setBordered(false);
        b->setAttributedTitle(platform::AttributedString(
            title, {platform::Font::named("Avenir Next", 17).value_or(platform::Font::system(17)), Palette::Sage,
                    platform::TextAlignment::Left}));
        b->cell()->setImage(image(icon));
        // A 32-point icon at y 14 inside the 60-high button leaves 14 points above and below it,
        // which centres it vertically.
        b->setImageRect(Rect{0, 14, 32, 32});
        // Rest and highlight use the same colour, so the sidebar buttons keep their fill when
        // pressed.
        b->qwCell()->setOriginalColor(app::palette_detail::device(249, 248, 244));
        b->qwCell()->setHighlightColor(app::palette_detail::device(249, 248, 244));
        b->setAlphaValue(alpha);
        root.addSubview(b);
    }

    // The menu button, sidebar buttons at rest and hovered, icon and image buttons.
    auto hamburger = QWHamburger::make({20, 365, 22, 22});
    hamburger->setCell(QWHamburgerCell::make());
    hamburger->cell()->setImage(image("Hamburger"));
    hamburger->cell()->setImagePosition(platform::ButtonCell::ImageOnly);
    hamburger->setBordered(false);
    root.addSubview(hamburger);
    g.sidebar = QWSidebarButton::make({60, 360, 150, 32});
    g.sidebar->setTitle("Plan Tomorrow");
    g.sidebar->setBordered(false);
    g.sidebar->setBackgroundColor(Palette::SidebarRest);
    root.addSubview(g.sidebar);
    auto hovered = QWSidebarButton::make({220, 360, 150, 32});
    hovered->setTitle("Settings");
    hovered->setBordered(false);
    hovered->setBackgroundColor(Palette::SidebarHover);
    root.addSubview(hovered);
    // Two timer icons side by side, at 0.4 and 0.8 alpha.
    for (auto [x, alpha] : {std::pair{390.0, 0.4}, std::pair{410.0, 0.8}}) {
        auto timer = QWIconButton::make({x, 370, 11, 12});
        timer->setCell(QWImageButtonCell::make());
        timer->cell()->setImage(image("icon_timer"));
        timer->cell()->setImagePosition(platform::ButtonCell::ImageOnly);
        timer->setBordered(false);
        timer->setAlphaValue(alpha);
        root.addSubview(timer);
    }
    auto calendar = QWImageButton::make({440, 365, 20, 19});
    calendar->setCell(QWImageButtonCell::make());
    calendar->cell()->setImage(image("calendar"));
    calendar->cell()->setImagePosition(platform::ButtonCell::ImageOnly);
    calendar->setBordered(false);
    calendar->setAlphaValue(0.5);
    root.addSubview(calendar);

    // The settings tab strip with three tabs.
    g.tabs = QWTabLayout::make({20, 400, 600, 200});
    root.addSubview(g.tabs);
    // Target is given to the tab layout before any tab is registered.
    g.tabs->setLayout(target);
    for (auto [title, text] : {std::pair{"General", "Day ends at 11 pm"}, {"Auto-Appear", "After 5 minutes idle"},
                               {"Distractions", "facebook.com"}}) {
        // Each page becomes a subview of the tabs and is then registered under its title with
        // height 200. initTabs runs only once all three pages are registered.
        auto page = std::make_shared<platform::View>();
        g.tabs->addSubview(page);
        label(*page, text, {10, 100, 300, 24}, 15);
        g.tabs->registerTab(title, page, 200);
    }
    g.tabs->initTabs();

    // Form rows, plain and alternate.
    for (auto [i, text] : {std::pair{0, "Task"}, {1, "Minutes"}}) {
        // Rows come from the runtime class object, not make. view() answers a Value that wraps the
        // row's box. Row 0 sits at y 645 and row 1, the alternate, at 610.
        auto row = QWFormRow::classObject().newInstance().pointerAs<QWFormRow>();
        Value v = row->view();
        auto& box = v.as<platform::View>();
        box.setFrame({20, 645.0 - 35 * i, 290, 30});
        row->get(Value::symbol("label")).as<platform::View>().setFrame({8, 4, 200, 22});
        row->setLabel(text);
        if (i == 1)
            row->setAlt();
        root.addSubview(box.sharedFromThis());
    }

    // Every icon at its own size.
    label(root, "Icons", {640, 58, 200, 18});
    // Running left edge: each icon gets its natural size, and the next one starts 6 points to its
    // right. After the loop, x is where the dark box goes.
    double x = 640;
    for (const char* name : {"Hamburger", "calendar", "icon_timer", "sidebar_icon_today", "sidebar_icon_plan_today",
                             "sidebar_icon_plan_tomorrow", "sidebar_icon_settings", "MenuIcon", "MenuIconHighlight"}) {
        auto img = image(name);
        auto holder = QWButton::make({x, 22, img->size().width, img->size().height});
        holder->setBordered(false);
        holder->setTitle("");
        holder->cell()->setImage(img);
        holder->setImageRect(Rect{0, 0, img->size().width, img->size().height});
        root.addSubview(holder);
        x += img->size().width + 6;
    }
    auto dark = QWBox::make({x, 18, 60, 30});
    dark->setFillColor(platform::Colour::from_bytes(40, 40, 40));
    root.addSubview(dark);
    for (const char* name : {"MenuIcon", "MenuIconHighlight"}) {
        auto img = image(name);
        // "MenuIcon" has eight characters, so name[8] is the terminator and that button sits at x
        // 4. In "MenuIconHighlight", name[8] is 'H', so that button sits at x 30. The two sit side
        // by side in the 60-wide box.
        auto holder = QWButton::make({name[8] ? 30.0 : 4.0, 4, 22, 22});
        holder->setBordered(false);
        holder->setTitle("");
        holder->cell()->setImage(img);
        holder->setImageRect(Rect{0, 0, 22, 22});
        dark->addSubview(holder);
    }

    // The date picker, open beside its calendar button.
    auto dayButton = QWImageButton::make({628, 150, 20, 19});
    dayButton->setCell(QWImageButtonCell::make());
    dayButton->cell()->setImage(image("calendar"));
    dayButton->cell()->setImagePosition(platform::ButtonCell::ImageOnly);
    dayButton->setBordered(false);
    root.addSubview(dayButton);
    // The picker's parent is the content view. It is placed only at the end of build, beside
    // dayButton.
    g.picker = QWDatePicker::make();
    g.picker->setParent(g.window->contentView());
    root.addSubview(g.picker);

    // The list with a selected site and its Remove button.
    g.list = QWList::make({640, 520, 290, 162});
    root.addSubview(g.list);
    auto remove = rounded(root, "Remove", {935, 520, 60, 28}, Palette::Sage, platform::Colour::from_bytes(138, 148, 125));
    // Square corners on the Remove button.
    remove->setRoundedCorners(0);
    // The rows are filled before the remove button is attached. showStates later selects row 1.
    g.list->setData({"facebook.com", "news.ycombinator.com", "reddit.com", "twitter.com"});
    g.list->setRemoveBtn(remove);

    // Hint boxes: a fragment to the right of its target, a supplied view below its own.
    auto hintTarget = QWBox::make({640, 380, 50, 36});
    hintTarget->setFillColor(Palette::Sage);
    root.addSubview(hintTarget);
    auto belowTarget = QWBox::make({835, 270, 130, 30});
    belowTarget->setFillColor(Palette::Sage);
    root.addSubview(belowTarget);
    // Each box is added to root and parented to the content view. A supplied view is set before
    // the controller, edge and draw. The HTML is set as content only when no view was supplied, so
    // the bottom box shows its own view.
    auto makeHint = [&](Rect frame, const char* edge, std::shared_ptr<platform::View> view) {
        auto box = QWFloatBox::make(frame);
        root.addSubview(box);
        box->setParent(g.window->contentView());
        if (view)
            box->setView(view);
        box->setController(target);
        box->setEdge(edge);
        box->draw();
        box->setString(TaskHint);
        if (!view)
            box->setContent(TaskHint);
        return box;
    };
    // Starts at x 1265, outside the 1000-wide window, until positionRelativeTo puts it 10 points
    // right of hintTarget.
    g.hintRight = makeHint({1265, 590, 284, 100}, "right", nullptr);
    g.hintRight->positionRelativeTo(*hintTarget, "right", 10, 0);
    g.hintRight->show();
    auto supplied = QWBox::make();
    supplied->setFillColor(platform::Colour::from_bytes(247, 251, 237));
    label(*supplied, "Tomorrow: 3 tasks", {8, 90, 130, 22}, 14);
    // Uses the same starting frame as the right box, then is placed 20 points below belowTarget.
    g.hintBottom = makeHint({1265, 590, 160, 150}, "bottom", supplied);
    g.hintBottom->positionRelativeTo(*belowTarget, "bottom", 0, 20);
    g.hintBottom->show();
    // Offsets 5 and 65 from dayButton, the last step of build.
    g.picker->positionRelativeTo(*dayButton, "right", 5, 65);
    return g;
}

// Button 1 drawn pressed and button 2 disabled. On the rating bar, a press at x 334 then a move to
// x 400 leaves the dark fill ending at 334 and the pale hover reaching 400. The text field is
// focused and row 1 of the list is selected.
void ControlsGallery::showStates()
{
    footerButtons.at(1)->setHighlighted(true);
    footerButtons.at(2)->setEnabled(false);
    // Points are given in the bar's own coordinates and converted to the window, where the mouse
    // event carries its location.
    rating->mouseDown(platform::Event::mouse(platform::Event::Type::LeftMouseDown,
                                             rating->convertPointToView({334, 39}, nullptr), 0, 1));
    rating->mouseMoved(platform::Event::mouse(platform::Event::Type::MouseMoved,
                                              rating->convertPointToView({400, 39}, nullptr), 0, 1));
    window->makeFirstResponder(field->field().get());
    list->tableView()->selectRow(1);
    // The selection-change message is sent directly, with an empty Value, so that the list's own
    // handler runs after selectRow.
    list->send("tableViewSelectionDidChange:", {Value()});
}

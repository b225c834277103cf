/*
 * Builds and drives one task row. drawTask makes the subviews for the row's style and files each
 * under a name in m_views, grows the row for a tall name, and lays everything out with
 * visual-format constraints that use those names. Tracking-area events show or hide the timer
 * button and the hint box. Drags report the pointer's place to the owning list, and mouseUp asks
 * the task to move there. Every change to the task goes through storeOrSay, and defineClass
 * exposes the actions to the runtime so that buttons reach them by selector name.
 */
#include "app/screens/tasklist/QWTaskRowView.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/Globals.h"
#include "app/controls/ControlClass.h"
#include "app/controls/LongText.h"
#include "app/controls/Palette.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWButtonCell.h"
#include "app/controls/QWIconButton.h"
#include "app/controls/QWImageButtonCell.h"
#include "app/day/SaveFailure.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/screens/tasklist/QWTaskStatusCircle.h"
#include "app/screens/tasklist/TaskListHolder.h"
#include "app/shell/FloatController.h"
#include "app/shell/PanelController.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/views/Event.h"
#include "platform/views/TrackingArea.h"
#include "platform/views/VisualFormat.h"
#include "runtime/Call.h"

namespace qw::app {

using platform::Colour;
using platform::Rect;
using platform::VisualFormat;
using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

using palette_detail::rgb;

// Sends imageNamed: to the platform's NSImage class through the runtime and wraps whatever comes
// back as an Image.
std::shared_ptr<platform::Image> bundleImage(const char* name)
{
    return platform::imageFrom(platform::platformClass("NSImage").self().send(Symbol("imageNamed:"), { Value(name) }));
}

// The inset a text view keeps on each side of its lines.
constexpr double textViewLinePadding = 5;

} // namespace

QWTaskRowView::QWTaskRowView(runtime::Class& cls, Rect frame) : QWBox(cls, frame) { }

// Creates the object through the runtime class "QWTaskRowView" and then runs initWithFrame, so a
// row made here ends in the same state as one made by the runtime's `new`.
std::shared_ptr<QWTaskRowView> QWTaskRowView::make(Rect frame)
{
    auto row = makeControl<QWTaskRowView>("QWTaskRowView", frame);
    row->initWithFrame(frame);
    return row;
}

// Only the planning date is cleared here. A caller must set both dates after this and before
// drawTask, because drawEditButtons compares them.
void QWTaskRowView::initWithFrame(Rect frame)
{
    setFrame(frame);
    // False marks "no hint box yet"; hideFloat acts only once this holds an object.
    m_float = Value(false);
    // The area reports moves, enter and exit while the app is active, and is owned by this row,
    // which receives the events below.
    m_tracking = std::make_shared<platform::TrackingArea>(bounds(),
        platform::TrackingArea::MouseMoved | platform::TrackingArea::MouseEnteredAndExited | platform::TrackingArea::ActiveInActiveApp
            | platform::TrackingArea::InVisibleRect,
        protectedSelf<platform::Responder>());
    addTrackingArea(m_tracking);
    m_planningDate.clear();
}

// The controller is held weakly. The result is null when the controller is gone or is not a
// TaskListHolder, so every caller checks it.
TaskListHolder* QWTaskRowView::holder() const
{
    auto object = m_controller.lock();
    return dynamic_cast<TaskListHolder*>(object.get());
}

// Only the bookkeeping is emptied; drawTask fills m_views again and updateViewConstraints rebuilds
// the constraint list.
void QWTaskRowView::setTask(Task task)
{
    m_views.clear();
    m_addedConstraints.clear();
    m_task = std::move(task);
}

void QWTaskRowView::drawTask()
{
    // Without a task nothing is drawn, so setTask must come first.
    if (!m_task)
        return;
    // Any style other than "small" takes the default layout.
    const bool small = m_style == "small";
    Rect nameFrame;
    double fontSize;
    if (!small) {
        // These frames are starting points only; updateViewConstraints later places the name by
        // constraints.
        nameFrame = { 44, -8, 500, 40 };
        fontSize = 20;
        drawWorkSessionButton();
    } else {
        drawEditButtons();
        nameFrame = { 12, -16, 420, 30 };
        fontSize = 16;
    }
    drawStatusButton();
    const platform::Font font = platform::Font::system(fontSize);
    // The text wraps inside the view's line padding: 500 − 2·5 = 490 for default rows and 420 − 10
    // = 410 for small ones. The max keeps a very narrow frame from giving a negative width.
    const double wrap = std::max(0.0, nameFrame.width() - 2 * textViewLinePadding);
    const std::string shown = longTextShown(m_task->task(), font, wrap);
    m_taskName = std::make_shared<platform::TextView>(nameFrame);
    m_taskName->insertText(shown);
    m_taskName->setTextColor(rgb(134, 144, 121));
    m_taskName->setEditable(false);
    m_taskName->setSelectable(false);
    m_taskName->setDrawsBackground(false);
    m_taskName->setFont(font);
    m_taskName->resignFirstResponder();
    m_views["task_name"] = m_taskName;
    addSubview(m_taskName);
    if (!small)
        setStatusOpacity();
    // A name that needs more than its initial height makes the row taller.
    const platform::TextLayout measured(shown, font, wrap, wrap, platform::TextAlignment::Left);
    // The height is rounded up and never drops below the frame's. For example, a default name
    // measuring 57.2 gives max(40, 58) = 58.
    m_nameHeight = std::max(nameFrame.height(), std::ceil(measured.height()));
    // Rows only grow, never shrink. For example, a default row 50 high with a 58-high name has 50
    // − 10 = 40 < 58, so it becomes 58 + 27 = 85.
    if (frame().height() - 10 < m_nameHeight) {
        Rect grown = frame();
        grown.size.height = m_nameHeight + (small ? 20 : 27);
        setFrame(grown);
    }
    // Must run after m_nameHeight is set, since the name's height constraint is built from it.
    updateViewConstraints();
}

void QWTaskRowView::drawStatusButton()
{
    // The diameter is 24 for small rows and 30 for default ones. The origin is a placeholder that
    // the constraints replace.
    const double d = m_style == "small" ? 24 : 30;
    m_statusButton = QWTaskStatusCircle::make({ 0, 0, d, d });
    m_statusButton->setStatus(m_task->status());
    m_statusButton->setTarget(protectedSelf<runtime::Object>());
    // The selector resolves through the runtime methods registered in defineClass.
    m_statusButton->setAction("changeStatus_action");
    m_views["task_status"] = m_statusButton;
    addSubview(m_statusButton);
}

void QWTaskRowView::drawWorkSessionButton()
{
    // The button starts fully transparent; mouseEntered raises it to 0.4 for open tasks.
    m_timerButton = QWIconButton::make({ 0, 0, 11, 12 });
    auto cell = QWImageButtonCell::make();
    cell->setBackgroundColor(Colour::clear());
    // The image cell is installed before the image and type are set, so those setters act on the
    // new cell.
    m_timerButton->setCell(cell);
    m_timerButton->cell()->setButtonType(platform::ButtonCell::MomentaryLight);
    m_timerButton->cell()->setImage(bundleImage("icon_timer"));
    m_timerButton->setBordered(false);
    m_timerButton->setTitle("");
    m_timerButton->setAlphaValue(0.0);
    m_timerButton->setTarget(protectedSelf<runtime::Object>());
    m_timerButton->setAction("start_worksession_action");
    m_views["timer_button"] = m_timerButton;
    addSubview(m_timerButton);
}

// Builds the shared look of the small-row buttons: a light 12-point title on the green fill, with
// a slightly lighter green while pressed.
std::shared_ptr<QWButton> QWTaskRowView::makeSmallButton(Rect frame, const std::string& title, const char* action)
{
    auto button = QWButton::make(frame);
    platform::AttributedString text(title,
        { platform::Font::system(12), rgb(242, 244, 238), platform::TextAlignment::Center });
    button->setAttributedTitle(text);
    button->setBordered(false);
    // The rows sit beside the plan screen's form: a click leaves the keyboard in its field.
    button->setRefusesFirstResponder(true);
    button->setTarget(protectedSelf<runtime::Object>());
    button->setAction(action);
    button->qwCell()->setOriginalColor(rgb(134, 144, 121));
    button->qwCell()->setHighlightColor(rgb(140, 150, 127));
    return button;
}

void QWTaskRowView::drawEditButtons()
{
    // Edit and Delete appear only when the active day is the day being planned; any other day gets
    // Add Again in Delete's place.
    if (m_activeDate == m_planningDate) {
        m_editButton = makeSmallButton({ 440, 1, 60, 28 }, "Edit", "edit_action");
        m_views["edit"] = m_editButton;
        addSubview(m_editButton);
        m_deleteButton = makeSmallButton({ 505, 1, 60, 28 }, "Delete", "delete_action");
        m_views["delete"] = m_deleteButton;
        addSubview(m_deleteButton);
    } else {
        m_addButton = makeSmallButton({ 505, 1, 60, 28 }, "Add Again", "add_action");
        m_views["add"] = m_addButton;
        addSubview(m_addButton);
    }
}

// Moves only the vertical origin and keeps x.
void QWTaskRowView::setTop(double y) { setFrameOrigin({ frame().origin.x, y }); }

// The views available to the format are the named subviews plus the row itself as "superview". The
// constraints are only collected here; updateViewConstraints installs them together.
void QWTaskRowView::addAConstraint(const std::string& format, std::uint64_t options)
{
    VisualFormat::Views views(m_views.begin(), m_views.end());
    views["superview"] = sharedFromThis();
    auto made = VisualFormat::constraints(format, options, {}, views);
    m_addedConstraints.insert(m_addedConstraints.end(), made.begin(), made.end());
}

void QWTaskRowView::updateViewConstraints()
{
    // Every constraint on the row is removed, not only the ones this method added, before the list
    // is rebuilt.
    removeConstraints(constraints());
    m_addedConstraints.clear();
    // Turned off so the subviews' frames do not produce constraints that fight the ones below.
    for (auto& [name, view] : m_views)
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    const auto top = VisualFormat::AlignAllTop;
    const auto left = VisualFormat::AlignAllLeft;
    const auto right = VisualFormat::AlignAllRight;
    // The name view takes the height its text needs, never less than 40.
    const std::string nameHeight = std::to_string(static_cast<long long>(std::max(40.0, m_nameHeight)));
    if (m_style != "small") {
        addAConstraint("V:|-(==8)-[task_name(==" + nameHeight + ")]", top);
        addAConstraint("H:|-(==44)-[task_name(==500)]", left);
        addAConstraint("V:|-(==9)-[task_status(==30)]", top);
        addAConstraint("H:|-(==18)-[task_status(==30)]", left);
        addAConstraint("V:|-(==9)-[timer_button(==25)]", top);
        // The timer is pinned 18 points from the right edge and stays at least 12 from the left.
        addAConstraint("H:|-(>=12)-[timer_button(==22)]-(==18)-|", right);
    } else {
        addAConstraint("V:|-(==6)-[task_status(==24)]", top);
        addAConstraint("H:|-(==5)-[task_status(==24)]", left);
        addAConstraint("V:|-(==5)-[task_name(==" + nameHeight + ")]", top);
        addAConstraint("H:|-(==22)-[task_name(==420)]", left);
        // Edit sits 85 from the right, which is Delete's 20 plus its 60 width plus a 5-point gap.
        // Delete exists whenever Edit does, since drawEditButtons makes them together.
        if (m_editButton) {
            addAConstraint("V:|-(==1)-[edit(==28)]", top);
            addAConstraint("H:|-(>=12)-[edit(==60)]-(==85)-|", right);
            addAConstraint("V:|-(==1)-[delete(==28)]", top);
            addAConstraint("H:|-(>=12)-[delete(==60)]-(==20)-|", right);
        } else if (m_addButton) {
            addAConstraint("V:|-(==1)-[add(==28)]", top);
            // Here the width is 90, not the 60 of the button's starting frame; the constraint
            // wins.
            addAConstraint("H:|-(>=12)-[add(==90)]-(==20)-|", right);
        }
    }
    // All collected constraints are installed at once, after both branches have added theirs.
    addConstraints(m_addedConstraints);
}

// Only the alpha changes; the fill keeps its colour. A done task shows its name at 0.4 and the
// fill at 0.6, and every other case, including no task, shows both at 1.
void QWTaskRowView::setStatusOpacity()
{
    const Colour fill = fillColor();
    const bool done = m_task && m_task->status() == Task::done;
    if (m_taskName)
        m_taskName->setAlphaValue(done ? 0.4 : 1);
    setFillColor(fill.with_alpha(done ? 0.6 : 1));
}

// The stored "detail" and "why" attributes become HTML sections, and a nil attribute leaves its
// section out. With both nil the result is empty, and showFloat then shows nothing.
std::string QWTaskRowView::hintText(const Task& task)
{
    // Each text as the box's 13-point lines, 258 wide, show it: long ones are cut.
    auto shown = [](const Value& text) { return longTextShown(text.toText(), platform::Font::system(13), 258); };
    std::string text;
    const Value detail = task.stored().get_attr("detail");
    const Value why = task.stored().get_attr("why");
    if (!detail.isNil())
        text += "<h2>Actions</h2><p>" + shown(detail) + "</p>";
    if (!why.isNil())
        text += "<h2>Why?</h2><p>" + shown(why) + "</p>";
    return text;
}

void QWTaskRowView::showFloat()
{
    // The checks run from cheapest to costliest, and any one that fails leaves no box. They are:
    // small row, no task, no holder, a drag in progress, an open sidebar, empty hint text, no
    // float controller, and a box that could not be made.
    if (m_style == "small" || !m_task)
        return;
    auto* h = holder();
    if (!h)
        return;
    if (auto list = taskList(); list && list->isDragging())
        return;
    const Value panel = h->panelController();
    // The sidebar is asked only when the panel is an object that answers sidebar_active, so a nil
    // panel controller never blocks the hint.
    if (panel.isObject() && panel.respondsTo(Symbol("sidebar_active")) && panel.send(Symbol("sidebar_active")).truthy())
        return;
    const std::string text = hintText(*m_task);
    if (text.empty())
        return;
    auto& floats = Globals::float_controller();
    if (!floats)
        return;
    Value box = floats->create(text);
    if (!box.isObject())
        return;
    // The box is remembered so that hideFloat, on exit, drag or removal, can hide it.
    m_float = box;
    // The box is placed against the row's right edge with the offsets 10 and 0, then shown.
    box.send(Symbol("positionRelativeTo:edge:x:y:"), { Value(sharedFromThis()), Value("right"), Value(10), Value(0) });
    box.send(Symbol("show"));
}

void QWTaskRowView::mouseEntered(const platform::Event&)
{
    // The timer fades in only for tasks that are not done.
    if (m_timerButton && m_task && m_task->status() != Task::done)
        m_timerButton->setAlphaValue(0.4);
    showFloat();
}

void QWTaskRowView::mouseExited(const platform::Event&)
{
    if (m_timerButton)
        m_timerButton->setAlphaValue(0.0);
    hideFloat();
}

void QWTaskRowView::hideFloat()
{
    if (m_float.isObject()) {
        if (auto& floats = Globals::float_controller())
            floats->hide(m_float);
    }
}

// The first drag event marks the list as dragging and hides this row's hint; later events skip
// that step.
void QWTaskRowView::mouseDragged(const platform::Event& event)
{
    auto list = taskList();
    if (!list)
        return;
    // No hint box while a row is dragged: this row's goes, the others' do not come.
    if (!list->isDragging()) {
        list->setDragging(true);
        hideFloat();
    }
    // Done tasks still set the dragging flag but never move.
    if (!m_task || m_task->status() == Task::done)
        return;
    // Passing nullptr converts from window coordinates into the list's content view, where the
    // drop line is placed.
    const platform::Point point = list->contentView()->convertPointFromView(event.locationInWindow(), nullptr);
    setAlphaValue(0.7);
    list->moveDragDropLine(point.y, *this);
    if (m_timerButton)
        m_timerButton->setAlphaValue(0.0);
}

void QWTaskRowView::mouseUp(const platform::Event&)
{
    // The reload below removes this row: it stays alive until the event is handled.
    auto keep = sharedFromThis();
    // The row's alpha and the list's dragging flag are reset on every mouseUp, even for rows that
    // never moved.
    setAlphaValue(1);
    auto list = taskList();
    if (list)
        list->setDragging(false);
    if (!m_task || m_task->status() == Task::done || !list)
        return;
    list->hideDragDropLine();
    // The drop place is read once and cleared before the store runs, so a later mouseUp cannot
    // repeat the move.
    if (auto place = list->lastDragDropVal()) {
        list->setLastDragDropVal(std::nullopt);
        // A refused move has already shown the list as stored.
        if (storeOrSay([&] { return m_task->changeOrder(*place); }))
            list->refresh(m_task->id());
    }
}

// The change either returns false, in which case the store gives the reason, or throws, in which
// case the exception does. Both are logged. For example, a reason of "disk full" gives "The change
// could not be saved: disk full. The list shows what is stored."
bool QWTaskRowView::storeOrSay(const std::function<bool()>& change)
{
    std::string reason;
    try {
        if (change())
            return true;
        reason = saveFailureReason();
        platform::Log::write("A task could not be changed: " + reason);
    } catch (const std::exception& failure) {
        platform::Log::write(std::string("A task could not be changed: ") + failure.what());
        reason = saveFailureReason(&failure);
    }
    // The row's record may hold the change the store did not take: the list is loaded
    // again from the store, so that it shows what is stored.
    auto keep = sharedFromThis();
    // The holder is fetched before the reload runs.
    auto* h = holder();
    if (auto list = taskList())
        list->refresh();
    if (h)
        h->showChangeNotSaved("The change could not be saved: " + reason + ". The list shows what is stored.");
    return false;
}

// The keep reference holds the row while storeOrSay or checkTaskCompletion reloads the list around
// it.
void QWTaskRowView::changeStatus_action()
{
    auto keep = sharedFromThis();
    if (!m_task)
        return;
    // An unknown status toggles nothing; a toggle the store refused shows the stored truth.
    if (m_task->status() != Task::done && m_task->status() != Task::not_done)
        return;
    // An empty optional from toggleStatus counts as not stored.
    if (!storeOrSay([&] { return m_task->toggleStatus().value_or(false); }))
        return;
    if (m_statusButton)
        m_statusButton->setStatus(m_task->status());
    if (auto list = taskList())
        list->checkTaskCompletion();
    // The reload or the switch took this row out of its window: nothing more to show.
    if (!window())
        return;
    if (m_statusButton)
        m_statusButton->setNeedsDisplay();
    // Only default rows fade a done task, matching drawTask, which applies the opacity only for
    // them.
    if (m_style != "small")
        setStatusOpacity();
}

void QWTaskRowView::start_worksession_action()
{
    if (!m_task)
        return;
    // Switches the panel to the "start-workSession" view and passes the task's record under the
    // symbol task.
    if (auto& panel = Globals::the_panel())
        panel->switchPanelView("start-workSession", Value::dictionary({ { Value::symbol("task"), m_task->record() } }));
}

void QWTaskRowView::edit_action()
{
    auto keep = sharedFromThis();
    // The holder gets its own copy of the task; nothing happens without a holder or a task.
    if (auto* h = holder(); h && m_task)
        h->editTask(*m_task);
}

void QWTaskRowView::delete_action()
{
    auto keep = sharedFromThis();
    if (!m_task)
        return;
    // The holder is looked up before the removal. A refused removal returns after storeOrSay has
    // already reloaded.
    auto* h = holder();
    if (!storeOrSay([&] { return m_task->remove(); }))
        return;
    if (h)
        h->updateTaskList();
}

void QWTaskRowView::add_action()
{
    auto keep = sharedFromThis();
    // Same pattern as edit_action, but the form takes the task over as a new one.
    if (auto* h = holder(); h && m_task)
        h->prepareTask(*m_task);
}

void QWTaskRowView::defineClass()
{
    // Registers the runtime class as a subclass of QWBox.
    runtime::Class& cls = defineControlClass<QWTaskRowView>("QWTaskRowView", "QWBox");
    auto self = [](const Call& c) -> QWTaskRowView& { return c.selfAs<QWTaskRowView>(); };
    // `new` and `initWithFrame:` set the list up; `new` with the frame it has.
    cls.define("initialize", [self](const Call& c) {
        // With exactly one argument, `new` reads it as the frame; otherwise it reuses the frame
        // the object already has.
        self(c).initWithFrame(c.args.size() == 1 ? platform::rectFrom(c.arg(0)) : self(c).frame());
        return c.self;
    });
    cls.define("initWithFrame:", [self](const Call& c) {
        self(c).initWithFrame(platform::rectFrom(c.arg(0)));
        return c.self;
    });
    // Turns a no-argument member function into a runtime method that returns nil, so each action
    // below is one line.
    auto action = [self](void (QWTaskRowView::*method)()) {
        return [self, method](const Call& c) {
            (self(c).*method)();
            return Value();
        };
    };
    cls.define("changeStatus_action", action(&QWTaskRowView::changeStatus_action));
    cls.define("start_worksession_action", action(&QWTaskRowView::start_worksession_action));
    cls.define("edit_action", action(&QWTaskRowView::edit_action));
    cls.define("delete_action", action(&QWTaskRowView::delete_action));
    cls.define("add_action", action(&QWTaskRowView::add_action));
    cls.define("showFloat", action(&QWTaskRowView::showFloat));
    cls.define("setStatusOpacity", action(&QWTaskRowView::setStatusOpacity));
    // Returns the task's record, or nil when the row has no task.
    cls.define("task", [self](const Call& c) { return self(c).task() ? self(c).task()->record() : Value(); });
    cls.define("style", [self](const Call& c) { return Value(self(c).style()); });
}

} // namespace qw::app

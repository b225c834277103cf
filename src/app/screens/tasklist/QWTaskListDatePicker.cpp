/*
 * Puts a calendar button with today's day number over it after a list's title, and uses it to open
 * and close one shared calendar object taken from Globals. A file-local weak pointer records which
 * picker owns that calendar. Opening closes any earlier owner, registers a close hook with the
 * current panel once, snapshots the calendar's date, then places the calendar and points its
 * target and action at this picker. A picked date retitles the list, refreshes the number, reloads
 * the linked task list and schedules the close. defineClass exposes these methods to the runtime
 * under selector names.
 */
#include "app/screens/tasklist/QWTaskListDatePicker.h"

#include "app/Globals.h"
#include "app/activity/SimpleTimer.h"
#include "app/controls/ControlClass.h"
#include "app/controls/QWImageButton.h"
#include "app/controls/QWImageButtonCell.h"
#include "app/day/Op.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/shell/PanelController.h"
#include "lib/conveniences/DateText.h"
#include "lib/layout/Constraint.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextView.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/views/TrackingArea.h"
#include "platform/views/Window.h"
#include "runtime/Call.h"

namespace qw::app {

using platform::Colour;
using platform::Rect;
using runtime::Call;
using runtime::Symbol;
using runtime::Time;
using runtime::Value;

namespace {

// The picker that owns the shared calendar. It is held weakly, so a destroyed picker leaves it
// empty instead of being kept alive. openDatePicker sets it, and closeDatePicker clears it only
// when it points at the caller.
std::weak_ptr<QWTaskListDatePicker>& owner()
{
    static std::weak_ptr<QWTaskListDatePicker> picker;
    return picker;
}

// Fetched again on each call, so each use checks isObject before sending anything to it.
Value shared() { return Globals::datepicker(); }

// A switch of the panel closes the shared calendar for whichever picker has it open: the
// panel is told so once, by the first picker that opens the calendar under it.
void closeOnSwitch()
{
    // The panel that already has the hook. Comparing it with the current panel lets a new panel
    // get its own hook while the same panel never gets a second one.
    static std::weak_ptr<PanelController> told;
    auto& panel = Globals::the_panel();
    if (!panel || told.lock() == panel)
        return;
    panel->addWillSwitchHook([] { QWTaskListDatePicker::closeShared(); });
    told = panel;
}

// Returns nullopt both when there is no calendar object and when its dateValue is not a time, so
// callers treat the two cases alike.
std::optional<Time> sharedDate()
{
    const Value picker = shared();
    if (!picker.isObject())
        return std::nullopt;
    const Value date = picker.send(Symbol("dateValue"));
    if (!date.isTime())
        return std::nullopt;
    return date.asTime();
}

} // namespace

QWTaskListDatePicker::QWTaskListDatePicker(runtime::Class& cls, Rect frame) : QWBox(cls, frame) { }

std::shared_ptr<QWTaskListDatePicker> QWTaskListDatePicker::make(Rect frame)
{
    // The object is made through the runtime class; initWithFrame does all the setup.
    auto picker = makeControl<QWTaskListDatePicker>("QWTaskListDatePicker", frame);
    picker->initWithFrame(frame);
    return picker;
}

void QWTaskListDatePicker::initWithFrame(Rect frame)
{
    setFrame(frame);
    // The runtime's initialize and initWithFrame: selectors can run this again, and each run
    // resets the offsets to these defaults.
    m_baseLeft = 0;
    m_paddingLeft = 10;
    // The calendar icon.
    m_button = QWImageButton::make({ 0, 0, 20, 19 });
    auto cell = QWImageButtonCell::make();
    cell->setBackgroundColor(Colour::clear());
    m_button->setCell(cell);
    // The button toggles. Alpha 0.5 marks the closed, resting state, and 1.0 marks open or
    // hovered.
    m_button->cell()->setButtonType(platform::ButtonCell::PushOnPushOff);
    m_button->cell()->setImage(
        platform::imageFrom(platform::platformClass("NSImage").self().send(Symbol("imageNamed:"), { Value("calendar") })));
    m_button->setAcceptsFirstResponder(false);
    m_button->setBordered(false);
    m_button->setTitle("");
    m_button->setAlphaValue(0.5);
    addSubview(m_button);
    // Today's day number over it.
    m_num = std::make_shared<platform::TextView>(Rect { -3, 1, 26, 14 });
    // Set once here. Only setNumber, called from dateSelected and makeDateCurrent, changes it
    // later.
    m_num->insertText(conveniences::string_with_format(Time::now(), "d"));
    m_num->setFont(platform::Font::system(11));
    m_num->setTextColor(Colour::from_bytes(190, 203, 185));
    m_num->setBackgroundColor(Colour::from_bytes(255, 255, 255, 0.0));
    m_num->setDrawsBackground(false);
    m_num->alignCenter();
    m_num->setEditable(false);
    m_num->setSelectable(false);
    addSubview(m_num);
    // Covers the bounds and follows the visible rect, with this view as the owner, so the
    // mouseMoved, mouseEntered and mouseExited overrides below receive its events.
    m_tracking = std::make_shared<platform::TrackingArea>(bounds(),
        platform::TrackingArea::MouseMoved | platform::TrackingArea::MouseEnteredAndExited | platform::TrackingArea::ActiveInActiveApp
            | platform::TrackingArea::InVisibleRect,
        protectedSelf<platform::Responder>());
    addTrackingArea(m_tracking);
    m_open = false;
    m_past = false;
}

void QWTaskListDatePicker::updateLeftPositionBasedOnTitle()
{
    auto title = m_title.lock();
    auto left = m_leftConstraint.lock();
    if (!title || !left)
        return;
    // The title is measured in its own font, and the constraint becomes width + base + padding.
    // For example, a title 200 wide with base 0 and padding 10 gives 210.
    const platform::TextLayout drawn(title->string(), title->font(), 0, 0, platform::TextAlignment::Left);
    left->equals(Value(drawn.width() + m_baseLeft + m_paddingLeft));
}

void QWTaskListDatePicker::openDatePicker()
{
    // With no calendar object nothing happens, and the picker stays marked closed.
    const Value picker = shared();
    if (!picker.isObject())
        return;
    // Another picker that had it open lets go of it first.
    if (auto previous = owner().lock(); previous && previous.get() != this)
        previous->closeDatePicker();
    closeOnSwitch();
    // A snapshot of the calendar's date at opening. dateSelected ignores an action whose date
    // still equals it.
    m_pickerVal = sharedDate();
    picker.send(Symbol("positionRelativeTo:edge:x:y:"), { Value(sharedFromThis()), Value("right"), Value(5), Value(65) });
    // Target and action route the calendar's action back to this picker's dateSelected.
    picker.send(Symbol("setTarget:"), { Value(sharedFromThis()) });
    picker.send(Symbol("setAction:"), { Value("dateSelected") });
    owner() = std::static_pointer_cast<QWTaskListDatePicker>(sharedFromThis());
    m_open = true;
    m_button->setAlphaValue(1.0);
}

void QWTaskListDatePicker::closeDatePicker()
{
    // The calendar is hidden only if it exists, but the flag and the icon alpha are reset either
    // way.
    const Value picker = shared();
    if (picker.isObject())
        picker.send(Symbol("hide"));
    m_open = false;
    m_button->setAlphaValue(0.5);
    // The owner is cleared only when it is this picker, so a picker that has already lost the
    // calendar cannot erase the new owner's record.
    if (owner().lock().get() == this)
        owner().reset();
}

void QWTaskListDatePicker::closeShared()
{
    if (auto picker = owner().lock())
        picker->closeDatePicker();
}

void QWTaskListDatePicker::dateSelected()
{
    const auto date = sharedDate();
    if (!date)
        return;
    // Nanosecond equality with the opening snapshot means the date is unchanged, so nothing
    // happens.
    if (m_pickerVal && m_pickerVal->nanoseconds_since_epoch() == date->nanoseconds_since_epoch())
        return;
    // Days after tomorrow (a calendar day, not 86,400 seconds) are not taken.
    if (Op::dayText(*date) > Op::tomorrow())
        return;
    // The title goes first, then the number, then the list load for the same day text.
    changeTitle(*date);
    setNumber(*date);
    if (auto list = m_taskList.lock())
        list->loadTasks(Op::dayText(*date));
    // The shared calendar closes a moment later, for whichever picker has it then.
    waitMSAnd(250, [] {
        if (auto picker = owner().lock())
            picker->closeDatePicker();
        else if (shared().isObject())
            shared().send(Symbol("hide"));
    });
}

void QWTaskListDatePicker::setDateValue(const Time& date, bool past)
{
    // Stored before anything else so that changeTitle, reached through dateSelected, uses the
    // matching wording for today.
    m_past = past;
    const Value picker = shared();
    if (picker.isObject())
        picker.send(Symbol("setDateValue:"), { Value(date) });
    // dateSelected reads the date back from the calendar. Without a calendar object, or when the
    // date equals the snapshot, this call changes nothing.
    dateSelected();
}

void QWTaskListDatePicker::makeDateCurrent()
{
    // Only the number and the title change; the calendar and the task list are left alone.
    const Time now = Time::now();
    setNumber(now);
    changeTitle(now);
}

void QWTaskListDatePicker::setNumber(const Time& date)
{
    m_num->setString(conveniences::string_with_format(date, "d"));
}

std::string QWTaskListDatePicker::titleFor(const Time& date, bool past)
{
    const std::string day = Op::dayText(date);
    // For example, today with past set gives "What You've Done Today".
    if (day == Op::today())
        return past ? "What You've Done Today" : "What You're Doing Today";
    if (day == Op::yesterday())
        return "What You Did Yesterday";
    if (day == Op::tomorrow())
        return "What You'll Do Tomorrow";
    // Any other day, earlier or later, gets the past-tense wording with its short-style date.
    return "What You Did on " + conveniences::string_with_style(date, platform::DateFormatter::Style::Short);
}

void QWTaskListDatePicker::changeTitle(const Time& date)
{
    if (auto title = m_title.lock())
        title->setString(titleFor(date, m_past));
    // Called even when the title is gone; it then returns at once.
    updateLeftPositionBasedOnTitle();
}

void QWTaskListDatePicker::mouseMoved(const platform::Event&)
{
    if (auto* w = window())
        w->setCursor(platform::Cursor::PointingHand);
}

void QWTaskListDatePicker::mouseUp(const platform::Event&)
{
    // Each click flips between open and closed using m_open.
    if (m_open)
        closeDatePicker();
    else
        openDatePicker();
}

void QWTaskListDatePicker::mouseEntered(const platform::Event&) { m_button->setAlphaValue(1.0); }

void QWTaskListDatePicker::mouseExited(const platform::Event&)
{
    // While open, the icon stays at full alpha after the pointer leaves.
    if (!m_open)
        m_button->setAlphaValue(0.5);
}

void QWTaskListDatePicker::defineClass()
{
    runtime::Class& cls = defineControlClass<QWTaskListDatePicker>("QWTaskListDatePicker", "QWBox");
    auto self = [](const Call& c) -> QWTaskListDatePicker& { return c.selfAs<QWTaskListDatePicker>(); };
    cls.define("initialize", [self](const Call& c) {
        // The current frame is reused as the frame.
        self(c).initWithFrame(self(c).frame());
        return c.self;
    });
    cls.define("initWithFrame:", [self](const Call& c) {
        self(c).initWithFrame(platform::rectFrom(c.arg(0)));
        return c.self;
    });
    // The shared calendar's action: any argument is ignored.
    cls.define("dateSelected", [self](const Call& c) { self(c).dateSelected(); return Value(); });
    cls.define("dateSelected:", [self](const Call& c) { self(c).dateSelected(); return Value(); });
    cls.define("setTitle:", [self](const Call& c) {
        // A non-object argument clears the weak reference.
        self(c).setTitleView(c.arg(0).isObject() ? c.arg(0).pointerAs<platform::TextView>() : nullptr);
        return c.arg(0);
    });
    cls.define("setBaseLeft:", [self](const Call& c) { self(c).setBaseLeft(c.arg(0).asFloat()); return c.arg(0); });
    cls.define("setPaddingLeft:", [self](const Call& c) { self(c).setPaddingLeft(c.arg(0).asFloat()); return c.arg(0); });
    cls.define("setLeftConstraint:", [self](const Call& c) {
        self(c).setLeftConstraint(c.arg(0).isObject() ? c.arg(0).pointerAs<layout::Constraint>() : nullptr);
        return c.arg(0);
    });
    cls.define("setTaskList:", [self](const Call& c) {
        self(c).setTaskList(c.arg(0).isObject() ? c.arg(0).pointerAs<QWTaskListView>() : nullptr);
        return c.arg(0);
    });
    cls.define("makeDateCurrent", [self](const Call& c) { self(c).makeDateCurrent(); return Value(); });
    // Reports the m_open flag as a runtime value.
    cls.define("open", [self](const Call& c) { return Value(self(c).isOpen()); });
}

} // namespace qw::app

/*
 * Builds a fixed 158 by 156 box holding a white bordered card and a platform date picker set to
 * the current time, hidden from the start. The script side gives it a parent with setParent:, a
 * target and an action for the picker, and then calls positionRelativeTo:edge:x:y: to place and
 * reveal it. show re-inserts the box into the parent, so the parent must be set first. Without a
 * parent, show only takes the box out of its superview. hide just hides it and leaves it in the
 * view tree.
 */
#include "app/controls/QWDatePicker.h"

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/DatePicker.h"
#include "runtime/Call.h"
#include "runtime/Time.h"

namespace qw::app {

using platform::Rect;
using runtime::Value;

// The frame argument is ignored: the box always takes the fixed 158 by 156 size.
QWDatePicker::QWDatePicker(runtime::Class& cls, Rect) : QWBox(cls, {})
{
    setFrame({0, 0, 158, 156});
    auto card = QWBox::make({2, 2, 154, 152});
    card->setCornerRadius(6);
    card->setFillColor(Palette::White);
    card->setBorderType(LineBorder);
    card->setBorderWidth(1);
    card->setBorderColor(Palette::PickerBorder);
    // The card is added before the picker, so the picker draws above the card.
    addSubview(card);
    View::setHidden(true);
    buildDatepicker();
    m_picker->setDateValue(runtime::Time::now());
    setFillColor(Palette::PickerShell);
    setCornerRadius(8);
}

std::shared_ptr<QWDatePicker> QWDatePicker::make() { return makeControl<QWDatePicker>("QWDatePicker", {0, 0, 158, 156}); }

void QWDatePicker::buildDatepicker()
{
    m_picker = std::make_shared<platform::DatePicker>(Rect{8, 3, 150, 148});
    m_picker->setDatePickerStyle(platform::DatePicker::ClockAndCalendar);
    m_picker->setBordered(false);
    addSubview(m_picker);
}

void QWDatePicker::show()
{
    // A strong reference keeps the box alive between the removal and the re-adding, in case the
    // superview held the last reference.
    auto keep = sharedFromThis();
    removeFromSuperview();
    if (auto parent = m_parent.lock())
        parent->addSubview(keep, true, nullptr);
}

void QWDatePicker::positionRelativeTo(const platform::View& target, const std::string&, double x, double y)
{
    // The target's bounds are converted to window coordinates. Worked example: a target at (100,
    // 200) of size 50 by 20, with x = 5 and y = 0, gives x = 155 and y = 200 + 10 - 78 = 132.
    Rect r = target.convertRectToView(target.bounds(), nullptr);
    if (r.height() != 0 && r.width() != 0)
        setPosition(r.minX() + r.width() + x, r.minY() + r.height() / 2 - frame().height() / 2 + y);
    // The box is shown and unhidden even when the target has no area and its position is left
    // unchanged.
    show();
    View::setHidden(false);
}

void QWDatePicker::setPosition(double x, double y)
{
    Rect f = frame();
    f.origin.y = y;
    f.origin.x = x;
    setFrame(f);
}

void QWDatePicker::defineClass()
{
    runtime::Class& cls = defineControlClass<QWDatePicker>("QWDatePicker", "QWBox");
    using runtime::Call;
    // Every selector below works on the C++ object behind the script receiver.
    auto self = [](const Call& c) -> QWDatePicker& { return c.selfAs<QWDatePicker>(); };
    // The box is complete once made; init answers it as it is.
    cls.define("initialize", [](const Call& c) { return c.self; });
    cls.define("init", [](const Call& c) { return c.self; });
    cls.define("buildDatepicker", [self](const Call& c) {
        self(c).buildDatepicker();
        return Value();
    });
    cls.define("picker", [self](const Call& c) { return Value(self(c).picker()); });
    // "cell" answers the same picker object as "picker".
    cls.define("cell", [self](const Call& c) { return Value(self(c).picker()); });
    cls.define("dateValue", [self](const Call& c) { return Value(self(c).picker()->dateValue()); });
    cls.define("setDateValue:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).picker()->setDateValue(c.arg(0).asTime());
        return c.arg(0);
    });
    cls.define("setParent:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setParent(c.arg(0).pointerAs<platform::View>());
        return c.arg(0);
    });
    cls.define("setTarget:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).picker()->setTarget(platform::objectFrom(c.arg(0)));
        return c.arg(0);
    });
    cls.define("setAction:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).picker()->setAction(platform::textFrom(c.arg(0)));
        return c.arg(0);
    });
    cls.define("hide", [self](const Call& c) {
        self(c).hide();
        return Value();
    });
    cls.define("show", [self](const Call& c) {
        self(c).show();
        return Value();
    });
    cls.define("positionRelativeTo:edge:x:y:", [self](const Call& c) {
        c.expectArguments(4);
        self(c).positionRelativeTo(c.arg(0).as<platform::View>(), platform::textFrom(c.arg(1)), c.arg(2).asFloat(),
                                   c.arg(3).asFloat());
        return Value();
    });
    cls.define("setPosition:", [self](const Call& c) {
        c.expectArguments(1, 2);
        // Accepts either two numbers or one value that pointFrom converts to a point.
        platform::Point p = c.args.size() == 2 ? platform::Point{c.arg(0).asFloat(), c.arg(1).asFloat()}
                                               : platform::pointFrom(c.arg(0));
        self(c).setPosition(p.x, p.y);
        return Value();
    });
}

} // namespace qw::app

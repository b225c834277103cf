/*
 * Implements the cell behind QWButton. It keeps a resting colour and a pressed colour and switches
 * the background between them as the button is highlighted. It moves the title by a vertical shift
 * and registers runtime methods for these settings.
 */
#include "app/controls/QWButtonCell.h"

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "lib/conveniences/BlockTimer.h"
#include "lib/conveniences/NumericUnits.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/Button.h"
#include "runtime/Call.h"

namespace qw::app {

using runtime::Value;

std::shared_ptr<QWButtonCell> QWButtonCell::make()
{
    return std::make_shared<QWButtonCell>(runtime::Runtime::instance().classNamed("QWButtonCell"));
}

void QWButtonCell::setOriginalColor(std::optional<platform::Colour> c)
{
    m_originalColor = c;
    // The resting colour also becomes the background now, and it is the colour highlight(false)
    // restores.
    setBackgroundColor(c);
}

// Palette::ButtonPressed applies while no pressed colour is set.
platform::Colour QWButtonCell::highlightColor() const { return m_highlightColor.value_or(Palette::ButtonPressed); }

platform::Rect QWButtonCell::drawTitle(platform::Painter& painter, const platform::AttributedString& title,
                                       const platform::Rect& frame, platform::View& view)
{
    platform::Rect shifted = frame;
    // Adding in flipped views and subtracting in unflipped ones moves the title down by the same
    // amount in both. For example, a shift of 2 moves it 2 points down.
    shifted.origin.y += view.isFlipped() ? titleTopShift() : -titleTopShift();
    // While disabled, the cell's attributed title, when it has one, replaces the title passed in.
    const platform::AttributedString& shown = isEnabled() ? title : attributedTitle().value_or(title);
    return ButtonCell::drawTitle(painter, shown, shifted, view);
}

bool QWButtonCell::isHeld() const
{
    // Counts as held only while its control view is a Button that is highlighted.
    auto* button = dynamic_cast<platform::Button*>(controlView());
    return button && button->isHighlighted();
}

void QWButtonCell::highlight(bool flag, const platform::Rect&, platform::View&)
{
    if (!flag) {
        setBackgroundColor(m_originalColor);
        return;
    }
    setBackgroundColor(highlightColor());
    // The timer holds a weak reference, so a cell freed within the 10 ms is never touched.
    std::weak_ptr<QWButtonCell> self = std::static_pointer_cast<QWButtonCell>(shared_from_this());
    // After 10 ms the resting colour comes back, unless the button is still highlighted.
    conveniences::later(conveniences::milliseconds(10), [self](conveniences::BlockTimer&) {
        auto cell = self.lock();
        if (cell && !cell->isHeld())
            cell->setBackgroundColor(cell->originalColor());
    });
}

void QWButtonCell::defineClass()
{
    runtime::Class& cls = defineControlClass<QWButtonCell>("QWButtonCell", "NSButtonCell");
    using runtime::Call;
    auto shift = [](const Call& c) {
        c.expectArguments(1);
        // Nil clears the shift.
        c.selfAs<QWButtonCell>().setTitleTopShift(c.arg(0).isNil() ? std::nullopt : std::optional(c.arg(0).asFloat()));
        return c.arg(0);
    };
    cls.define("setTitleTopShift:", shift);
    // Both selectors set the same shift.
    cls.define("setYShift:", shift);
    cls.define("titleTopShift", [](const Call& c) { return Value(c.selfAs<QWButtonCell>().titleTopShift()); });
    cls.define("setOriginalColor:", [](const Call& c) {
        c.expectArguments(1);
        c.selfAs<QWButtonCell>().setOriginalColor(platform::colourFrom(c.arg(0)));
        return c.arg(0);
    });
    cls.define("setHighlightColor:", [](const Call& c) {
        c.expectArguments(1);
        c.selfAs<QWButtonCell>().setHighlightColor(platform::colourFrom(c.arg(0)));
        return c.arg(0);
    });
    cls.define("highlightColor", [](const Call& c) { return platform::colourValue(c.selfAs<QWButtonCell>().highlightColor()); });
}

} // namespace qw::app

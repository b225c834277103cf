#include "app/controls/QWFooterButtonCell.h"

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "lib/conveniences/BlockTimer.h"
#include "lib/conveniences/NumericUnits.h"
#include "platform/controls/Button.h"

namespace qw::app {

std::shared_ptr<QWFooterButtonCell> QWFooterButtonCell::make()
{
    return std::make_shared<QWFooterButtonCell>(runtime::Runtime::instance().classNamed("QWFooterButtonCell"));
}

void QWFooterButtonCell::defineClass() { defineControlClass<QWFooterButtonCell>("QWFooterButtonCell", "NSButtonCell"); }

platform::Rect QWFooterButtonCell::drawTitle(platform::Painter& painter, const platform::AttributedString& title,
                                             const platform::Rect& frame, platform::View& view)
{
    // One point down in the button's top-down coordinates.
    platform::Rect moved = frame;
    moved.origin.y += view.isFlipped() ? 1 : -1;
    const platform::AttributedString& shown = isEnabled() ? title : attributedTitle().value_or(title);
    return ButtonCell::drawTitle(painter, shown, moved, view);
}

bool QWFooterButtonCell::isHeld() const
{
    auto* button = dynamic_cast<platform::Button*>(controlView());
    return button && button->isHighlighted();
}

void QWFooterButtonCell::highlight(bool flag, const platform::Rect&, platform::View&)
{
    if (!flag) {
        setBackgroundColor(Palette::FooterBackground);
        return;
    }
    setBackgroundColor(Palette::FooterPressed);
    // The shot ends the pressed colour only once the press is over, so that a held
    // button shows it; the press's end has then restored the colour already.
    std::weak_ptr<QWFooterButtonCell> self = std::static_pointer_cast<QWFooterButtonCell>(shared_from_this());
    conveniences::later(conveniences::milliseconds(10), [self](conveniences::BlockTimer&) {
        auto cell = self.lock();
        if (cell && !cell->isHeld())
            cell->setBackgroundColor(Palette::FooterBackground);
    });
}

} // namespace qw::app

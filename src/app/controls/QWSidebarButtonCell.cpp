/*
 * Registers the sidebar cell under NSButtonCell, and moves the frame its title is drawn in before
 * handing off to the plain button cell's title drawing.
 */
#include "app/controls/QWSidebarButtonCell.h"

#include "app/controls/ControlClass.h"

namespace qw::app {

std::shared_ptr<QWSidebarButtonCell> QWSidebarButtonCell::make()
{
    return std::make_shared<QWSidebarButtonCell>(runtime::Runtime::instance().classNamed("QWSidebarButtonCell"));
}

void QWSidebarButtonCell::defineClass()
{
    defineControlClass<QWSidebarButtonCell>("QWSidebarButtonCell", "NSButtonCell");
}

platform::Rect QWSidebarButtonCell::drawTitle(platform::Painter& painter, const platform::AttributedString& title,
                                              const platform::Rect& frame, platform::View& view)
{
    platform::Rect moved = frame;
    moved.origin.x += 15;
    // An enabled cell draws the title it was given; a disabled one draws its own attributed title
    // when it has one, and falls back to the given title otherwise.
    const platform::AttributedString& shown = isEnabled() ? title : attributedTitle().value_or(title);
    return ButtonCell::drawTitle(painter, shown, moved, view);
}

} // namespace qw::app

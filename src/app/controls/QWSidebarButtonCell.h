#pragma once

#include <memory>

#include "platform/controls/ButtonCell.h"

namespace qw::app {

// Draws its button's title 15 points further right; a disabled cell draws its own
// attributed title, in full colour.
class QWSidebarButtonCell : public platform::ButtonCell {
public:
    explicit QWSidebarButtonCell(runtime::Class& cls) : platform::ButtonCell(cls) {}
    static std::shared_ptr<QWSidebarButtonCell> make();
    static void defineClass();

    platform::Rect drawTitle(platform::Painter& painter, const platform::AttributedString& title,
                             const platform::Rect& frame, platform::View& view) override;
};

} // namespace qw::app

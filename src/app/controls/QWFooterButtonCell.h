#pragma once

#include <memory>

#include "platform/controls/ButtonCell.h"

namespace qw::app {

// A footer button's cell: the title one point lower, in full colour when disabled, and
// the pressed colour as feedback. A press shows the pressed colour; its end, or a
// 10-millisecond shot that finds the button no longer held, brings back the bar's colour.
class QWFooterButtonCell : public platform::ButtonCell {
public:
    explicit QWFooterButtonCell(runtime::Class& cls) : platform::ButtonCell(cls) {}
    static std::shared_ptr<QWFooterButtonCell> make();
    static void defineClass();

    platform::Rect drawTitle(platform::Painter& painter, const platform::AttributedString& title,
                             const platform::Rect& frame, platform::View& view) override;
    void highlight(bool flag, const platform::Rect& frame, platform::View& view) override;

private:
    bool isHeld() const;
};

} // namespace qw::app

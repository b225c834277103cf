#pragma once

#include <memory>

#include "platform/controls/ButtonCell.h"

namespace qw::app {

// The menu button's cell: a press shows nothing; it only clears the background colour.
class QWHamburgerCell : public platform::ButtonCell {
public:
    explicit QWHamburgerCell(runtime::Class& cls) : platform::ButtonCell(cls) {}
    static std::shared_ptr<QWHamburgerCell> make();
    static void defineClass();

    void highlight(bool flag, const platform::Rect& frame, platform::View& view) override;
};

} // namespace qw::app

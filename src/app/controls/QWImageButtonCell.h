#pragma once

#include <memory>

#include "platform/controls/ButtonCell.h"

namespace qw::app {

// A cell without a pressed look: a press only clears its background colour.
class QWImageButtonCell : public platform::ButtonCell {
public:
    explicit QWImageButtonCell(runtime::Class& cls) : platform::ButtonCell(cls) {}
    static std::shared_ptr<QWImageButtonCell> make();
    static void defineClass();

    void highlight(bool flag, const platform::Rect& frame, platform::View& view) override;
};

} // namespace qw::app

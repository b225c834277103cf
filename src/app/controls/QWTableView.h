#pragma once

#include <memory>

#include "platform/controls/TableView.h"

namespace qw::app {

// The list's table; the platform's table as it is.
class QWTableView : public platform::TableView {
public:
    explicit QWTableView(runtime::Class& cls, platform::Rect frame = {}) : platform::TableView(cls, frame) {}
    static std::shared_ptr<QWTableView> make();
    static void defineClass();
};

} // namespace qw::app

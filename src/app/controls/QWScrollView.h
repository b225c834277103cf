#pragma once

#include <memory>

#include "platform/controls/ScrollView.h"

namespace qw::app {

// The list's scroll view; its updateViewConstraints does nothing.
class QWScrollView : public platform::ScrollView {
public:
    explicit QWScrollView(runtime::Class& cls, platform::Rect frame = {}) : platform::ScrollView(cls, frame) {}
    static std::shared_ptr<QWScrollView> make();
    static void defineClass();
};

} // namespace qw::app

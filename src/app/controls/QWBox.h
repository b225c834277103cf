#pragma once

#include <memory>

#include "platform/controls/Box.h"

namespace qw::app {

// The border-less box every drawn panel starts from: custom type, no border, no title,
// no content margins. Its users colour, round and border it through the box's own
// properties.
class QWBox : public platform::Box {
public:
    explicit QWBox(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWBox> make(platform::Rect frame = {});
    static void defineClass();
};

} // namespace qw::app

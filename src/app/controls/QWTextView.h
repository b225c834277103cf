#pragma once

#include <memory>

#include "platform/controls/TextView.h"

namespace qw::app {

// The note editor's text view: it offers no word completions (its list is always
// empty), and typing goes on as usual.
class QWTextView : public platform::TextView {
public:
    explicit QWTextView(runtime::Class& cls, platform::Rect frame = {}) : platform::TextView(cls, frame) {}
    static std::shared_ptr<QWTextView> make(platform::Rect frame = {});
    static void defineClass();
};

} // namespace qw::app

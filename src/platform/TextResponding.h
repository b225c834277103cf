#pragma once

#include <memory>

namespace qw::runtime {
class Object;
}

namespace qw::platform {

// Posts a text-change notification from `sender` to the default centre and hands it to
// the delegate when the delegate answers `delegateOperation` by name.
void announceTextChange(runtime::Object& sender, const char* notificationName, const char* delegateOperation,
                        const std::shared_ptr<runtime::Object>& delegate);

// The standard editing actions of a text responder, sent by name from menus and
// shortcuts (cut:, copy:, paste:, undo:, redo:, selectAll:). Each answers whether it did
// anything.
class TextResponding {
public:
    virtual ~TextResponding() = default;
    virtual bool cut() = 0;
    virtual bool copy() = 0;
    virtual bool paste() = 0;
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    virtual bool selectAll() = 0;
};

} // namespace qw::platform

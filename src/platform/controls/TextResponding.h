#pragma once

namespace qw::platform {

// The standard editing actions of a text responder, sent by name from menus and
// shortcuts (cut:, copy:, paste:, undo:, redo:, selectAll:, complete:). Each answers whether it did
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
    virtual bool complete() = 0;
};

} // namespace qw::platform

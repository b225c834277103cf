#pragma once

namespace qw::platform {

class StatusItem;

// Shows status items in the desktop's status area (the desktop host implements it; tests
// use a recording fake). Every call comes on the main thread after the change was made.
//
// The host reads what it shows from the item: title(), image(), alternateImage(),
// isVisible(), and menu() with each item's title(), isSeparator(), isHidden(), state()
// and isEnabled() (which validates the item's action by name, so ask it on every
// change). When the user chooses an entry the host calls MenuItem::perform() on the
// main thread; it never calls back into the item from inside one of these calls.
class StatusItemHost {
public:
    virtual ~StatusItemHost() = default;
    // The item was made, or its title, image, visibility, menu or one of the menu's
    // entries changed.
    virtual void statusItemChanged(StatusItem& item) = 0;
    // The item was taken out of the status bar (or is going away).
    virtual void statusItemRemoved(StatusItem& item) = 0;
};

} // namespace qw::platform

#pragma once

#include <chrono>
#include <ostream>

namespace qw::platform {

// How the caret of editable text blinks: the desktop's choice, with the toolkit's defaults
// (blinking, a cycle of 1.2 s, resting after 10 s) until the desktop part says otherwise.
// A cycle is the caret shown for two thirds of it and hidden for one third, the rhythm of
// the desktop's own text entries. Once `timeout` has passed without a key or a click in
// the field, the caret stops blinking and stays shown until the next one; a timeout of
// zero is the same as no blinking at all.
struct CaretBlink {
    bool blinks = true;
    std::chrono::milliseconds cycle { 1200 };
    std::chrono::seconds timeout { 10 };

    bool isOn() const { return blinks && timeout.count() > 0 && cycle.count() > 0; }
    std::chrono::milliseconds shownTime() const { return cycle * 2 / 3; }
    std::chrono::milliseconds hiddenTime() const { return cycle - shownTime(); }
    bool operator==(const CaretBlink&) const = default;

    // What every caret follows from its next change on; set by the desktop part at start
    // and whenever the desktop's settings change.
    static const CaretBlink& current();
    static void setCurrent(const CaretBlink& blink);
};

inline std::ostream& operator<<(std::ostream& os, const CaretBlink& blink)
{
    return os << "{" << (blink.blinks ? "blinks" : "never blinks") << ", cycle " << blink.cycle.count() << " ms, rests after "
              << blink.timeout.count() << " s}";
}

} // namespace qw::platform

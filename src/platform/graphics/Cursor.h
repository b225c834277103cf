#pragma once

namespace qw::platform {

// The pointer shapes the program asks for; the desktop host maps them onto its own.
enum class Cursor {
    Arrow,
    PointingHand,
    IBeam,
};

} // namespace qw::platform

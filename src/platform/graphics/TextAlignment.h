/*
 * The ways a line of text can be placed across its box.
 */
#pragma once

namespace qw::platform {

enum class TextAlignment {
    Left,
    Center,
    Right,
    Justified,
    Natural,
};

} // namespace qw::platform

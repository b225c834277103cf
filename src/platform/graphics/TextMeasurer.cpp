/*
 * Keeps the process-wide text measurer in one function-local shared pointer, created on first use
 * as the Pango measurer; current() reads it and install() swaps it, handing back the replaced one
 * so it lives while the caller holds it.
 */
#include "platform/graphics/TextMeasurer.h"

#include "platform/graphics/PangoTextMeasurer.h"

namespace qw::platform {

namespace {
std::shared_ptr<const TextMeasurer>& installed()
{
    static std::shared_ptr<const TextMeasurer> measurer = std::make_shared<PangoTextMeasurer>();
    return measurer;
}
} // namespace

const TextMeasurer& TextMeasurer::current() { return *installed(); }

std::shared_ptr<const TextMeasurer> TextMeasurer::install(std::shared_ptr<const TextMeasurer> measurer)
{
    // A null argument becomes a fresh Pango measurer, so the installed pointer is never null and
    // current() can always dereference it.
    if (!measurer)
        measurer = std::make_shared<PangoTextMeasurer>();
    auto old = std::move(installed());
    installed() = std::move(measurer);
    return old;
}

} // namespace qw::platform

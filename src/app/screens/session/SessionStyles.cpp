#include "app/screens/session/SessionStyles.h"

#include <cstddef>
#include <string>

#include "app/controls/Palette.h"
#include "app/screens/ScreenStyles.h"
#include "lib/layout/BaseLayout.h"
#include "lib/model/Record.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextView.h"

namespace qw::app {

namespace {
constexpr std::size_t TaskNameLines = 2;
constexpr double TaskNameSmallestSize = 18;
constexpr double TaskNameClearance = 4;
} // namespace

void taskBoxStyle(layout::BaseLayout& layout)
{
    layout.s("fillColor", platform::colourValue(Palette::TaskBox));
    layout.s("opaque", true);
    placeStyle(layout, { .top = 70, .left = 0, .width = 600, .height = 227 });
}

void taskNameStyle(layout::BaseLayout& layout, double size)
{
    layout.s("insertText", "Task Name");
    layout.s("alignCenter");
    readOnlyTextStyle(layout, faceValue("Avenir Next Medium", size), platform::colourValue(Palette::Sage));
    placeStyle(layout, { .top = 30, .left = 0, .width = 600, .height = 60 });
}

void showTaskName(platform::TextView& name, const runtime::Value& session)
{
    const std::string text = session.isObject() ? session.as<model::Record>().get_attr("task").toText() : std::string();
    // A long name shows smaller, on two lines at most, and cut with "…" where even that
    // is too little; it keeps clear of the rows above the view's lower edge, where the
    // next part of the box (the countdown bar, the rating question) begins.
    name.setMaximumNumberOfLines(TaskNameLines);
    name.setShrinksToFit(TaskNameSmallestSize, TaskNameClearance);
    // The view is read-only: it takes a new text and its alignment while editable.
    name.setEditable(true);
    name.setString(text);
    name.alignCenter();
    name.setEditable(false);
}

} // namespace qw::app

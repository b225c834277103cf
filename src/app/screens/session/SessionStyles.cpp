#include "app/screens/session/SessionStyles.h"

#include <string>

#include "app/controls/LongText.h"
#include "app/controls/Palette.h"
#include "app/screens/ScreenStyles.h"
#include "lib/layout/BaseLayout.h"
#include "lib/model/Record.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/TextView.h"

namespace qw::app {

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
    name.setMaximumNumberOfLines(LongTextLines);
    // The view is read-only: it takes a new text and its alignment while editable.
    name.setEditable(true);
    name.setString(text);
    name.alignCenter();
    name.setEditable(false);
}

} // namespace qw::app

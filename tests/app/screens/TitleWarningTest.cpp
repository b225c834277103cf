#include <gtest/gtest.h>

#include <string>

#include "app/controls/Palette.h"
#include "app/screens/TitleWarning.h"
#include "platform/controls/TextView.h"
#include "platform/graphics/Font.h"

using qw::app::Palette;

// A failure text takes the largest size at which it stands whole in the room under the
// title's top; one that fits at no size shows the lines that fit, cut with "…"; the title
// comes back in its own face, colour and size, every line shown.
TEST(TitleWarning, AFailureTextTakesTheLargestSizeThatFitsAndTheTitleComesBackWhole)
{
    qw::platform::TextView title({ 0, 0, 450, 55 });
    title.setEditable(false);
    const double room = 52;
    auto fitsWhole = [&](const std::string& text) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(title.string(), text);
        EXPECT_EQ(title.textColor(), Palette::Warning);
        EXPECT_EQ(title.maximumNumberOfLines(), 0u);
        EXPECT_LE(title.shownLayout().height(), room - 2);
    };

    qw::app::showWarning(title, "A work session lasts at least one whole minute.", room);
    fitsWhole("A work session lasts at least one whole minute.");
    EXPECT_EQ(title.font().pointSize(), qw::app::warningSize);

    // Words added until the text takes more than the room at the first size.
    std::string longer = "The task could not be saved:";
    do {
        longer += " the database is in use";
        title.setFont(qw::platform::Font::title(qw::app::warningSize));
        title.setString(longer);
    } while (title.shownLayout().height() <= room - 2);
    qw::app::showWarning(title, longer, room);
    fitsWhole(longer);
    EXPECT_LT(title.font().pointSize(), qw::app::warningSize);
    EXPECT_GE(title.font().pointSize(), qw::app::smallestWarningSize);

    std::string endless;
    while (endless.size() < 2000)
        endless += "the disk reported an error ";
    qw::app::showWarning(title, endless, room);
    EXPECT_EQ(title.font().pointSize(), qw::app::smallestWarningSize);
    EXPECT_GE(title.maximumNumberOfLines(), 1u);
    EXPECT_LE(title.shownLayout().height(), room - 2) << "the cut text still runs on";

    qw::app::showTitle(title, "Start a Work Session");
    EXPECT_EQ(title.string(), "Start a Work Session");
    EXPECT_EQ(title.textColor(), Palette::ScreenTitle);
    EXPECT_EQ(title.font(), qw::platform::Font::title(24));
    EXPECT_EQ(title.maximumNumberOfLines(), 0u);
}

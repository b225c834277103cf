#include <gtest/gtest.h>

#include "common/FixedTextMeasurer.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/FontRegistry.h"
#include "platform/graphics/PangoTextMeasurer.h"

#include <pango/pangocairo.h>

using namespace qw::platform;

TEST(Font, FaceNamesMapOntoInterWeightsAndTheTitleFont)
{
    struct Case {
        const char* name;
        const char* family;
        int weight;
    };
    const Case cases[] = {
        {"Avenir Next", "Inter", 400},
        {"Avenir Next Medium", "Inter", 500},
        {"Avenir Next Demi Bold", "Inter", 600},
        {"Avenir Next Bold", "Inter", 700},
        {"kmSBBICsf", "Comfortaa", 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Font::named(c.name, 18);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->family(), c.family);
        EXPECT_EQ(f->weight(), c.weight);
        EXPECT_EQ(f->pointSize(), 18);
    }
    EXPECT_FALSE(Font::named("Helvetica Neue", 12));
    EXPECT_FALSE(Font::named("avenir next", 12)); // names are exact
    EXPECT_EQ(Font::system(13).family(), "Inter");
    EXPECT_EQ(Font::named("Avenir Next Demi Bold", 20)->pangoDescription(), "Inter, Semi-Bold 20px");
}

TEST(FixedTextMeasurer, AdvancesPerCodePointAndWrapsAtWords)
{
    FixedTextMeasurer m(0.5, 1.25);
    Font f = Font::system(10);
    EXPECT_EQ(m.measure("abcd", f), (Size{20, 12.5}));
    EXPECT_EQ(m.measure("été", f), (Size{15, 12.5}));
    EXPECT_EQ(m.measure("", f), (Size{0, 12.5}));
    EXPECT_EQ(m.measure("ab\ncdef", f), (Size{20, 25}));
    // Five characters per line: "hello" / "big" / "world".
    EXPECT_EQ(m.measure("hello big world", f, 25), (Size{25, 37.5}));
    // A word longer than the line is broken inside.
    EXPECT_EQ(m.measure("abcdefghijkl", f, 25), (Size{25, 37.5}));
}

TEST(PangoTextMeasurer, MeasuresRealTextWithInter)
{
    PangoTextMeasurer m;
    Font f = Font::system(16);
    Size www = m.measure("WWW", f);
    Size iii = m.measure("iii", f);
    EXPECT_GT(www.width, iii.width * 2);
    EXPECT_GT(m.lineHeight(Font::system(24)), m.lineHeight(Font::system(12)));
    EXPECT_GT(m.measure("WWW", Font::system(32)).width, www.width);
    // Bold Inter is wider than regular for the same text.
    EXPECT_GT(m.measure("Save Task", Font::boldSystem(16)).width, m.measure("Save Task", f).width);
    // Two lines are about twice one line high.
    EXPECT_NEAR(m.measure("a\nb", f).height, 2 * m.lineHeight(f), 1.0);
    // Wrapping to a narrow width makes the text taller, never wider than asked.
    Size wrapped = m.measure("Start typing to write a ZaradiDazo", f, 80);
    EXPECT_LE(wrapped.width, 80);
    EXPECT_GT(wrapped.height, m.lineHeight(f) * 2);
}

TEST(PangoTextMeasurer, FindsTheBundledTitleFont)
{
    PangoTextMeasurer m;
    // The title font is a different face from Inter: the same text measures differently.
    Size title = m.measure("What You're Doing Today", Font::title(24));
    Size body = m.measure("What You're Doing Today", Font::system(24, 700));
    EXPECT_GT(title.width, 0);
    EXPECT_NE(title.width, body.width);

    // Fontconfig resolves the family to the bundled file, not to a fallback face.
    FontRegistry::ensureBundledFontsRegistered();
    PangoContext* ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
    PangoFontDescription* want = pango_font_description_from_string(Font::title(24).pangoDescription().c_str());
    PangoFont* font = pango_context_load_font(ctx, want);
    ASSERT_NE(font, nullptr);
    PangoFontDescription* got = pango_font_describe(font);
    EXPECT_STREQ(pango_font_description_get_family(got), "Comfortaa");
    pango_font_description_free(got);
    pango_font_description_free(want);
    g_object_unref(font);
    g_object_unref(ctx);
}

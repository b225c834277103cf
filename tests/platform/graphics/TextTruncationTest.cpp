#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/FixedTextMeasurer.h"
#include "platform/graphics/PangoTextMeasurer.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/TextTruncation.h"

using namespace qw::platform;

namespace {

// The fixed measurer, counting the bytes it was asked to measure.
class CountingMeasurer final : public TextMeasurer {
public:
    Size measure(std::string_view text, const Font& font, double wrapWidth = 0) const override
    {
        measured += text.size();
        return m_fixed.measure(text, font, wrapWidth);
    }
    double lineHeight(const Font& font) const override { return m_fixed.lineHeight(font); }
    mutable size_t measured = 0;

private:
    FixedTextMeasurer m_fixed { 0.5, 1.25 };
};

class TextTruncationTest : public ::testing::Test {
protected:
    void SetUp() override { m_previous = TextMeasurer::install(m_measurer); }
    void TearDown() override { TextMeasurer::install(m_previous); }
    // Ten-point text: five points a character, so 50 points hold ten.
    const Font font = Font::system(10);
    std::shared_ptr<CountingMeasurer> m_measurer = std::make_shared<CountingMeasurer>();

private:
    std::shared_ptr<const TextMeasurer> m_previous;
};

std::string words(size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += "plan the day ";
    text.resize(bytes);
    return text;
}

} // namespace

TEST_F(TextTruncationTest, BreakingMeasuresEachCharacterAFewTimesNotTheRestOfItsParagraph)
{
    // Words, one long word, and words under a line width wider than the first probes.
    for (const auto& [text, wrap] : std::vector<std::pair<std::string, double>> {
             { words(20000), 50 }, { std::string(20000, 'x'), 50 }, { words(20000), 2000 } }) {
        m_measurer->measured = 0;
        TextLayout layout(text, font, wrap, wrap, TextAlignment::Left);
        EXPECT_EQ(layout.lines().back().end, text.size());
        EXPECT_LT(m_measurer->measured, 60 * text.size()) << text.substr(0, 20) << " at " << wrap;
    }
    // The lines are the ones the breaking rule gives.
    TextLayout layout(words(60), font, 50, 50, TextAlignment::Left);
    std::vector<std::pair<size_t, size_t>> lines;
    for (const auto& line : layout.lines())
        lines.emplace_back(line.start, line.end);
    EXPECT_EQ(lines, (std::vector<std::pair<size_t, size_t>> { { 0, 9 }, { 9, 18 }, { 18, 26 }, { 26, 35 }, { 35, 44 },
                         { 44, 52 }, { 52, 60 } }));
}

TEST_F(TextTruncationTest, ALineLimitStopsBreakingAndSaysSo)
{
    TextLayout limited(words(100000), font, 50, 50, TextAlignment::Left, 3);
    EXPECT_EQ(limited.lines().size(), 3u);
    EXPECT_TRUE(limited.truncated());
    EXPECT_EQ(limited.text().size(), 100000u); // the text stays whole
    EXPECT_LT(m_measurer->measured, 2000u);
    for (const char* text : { "a\nb\nc", "one two three four five" }) {
        TextLayout fits(text, font, 50, 50, TextAlignment::Left, 3);
        EXPECT_FALSE(fits.truncated()) << text;
    }
    EXPECT_TRUE(TextLayout("a\nb\nc\n", font, 50, 50, TextAlignment::Left, 3).truncated());
}

TEST_F(TextTruncationTest, TextsCutShortEndWithAnEllipsis)
{
    struct Case {
        std::string text;
        double width;
        std::string shown;
    };
    for (const Case& c : std::vector<Case> {
             { "abcdefghij", 50, "abcdefghij" },
             { "abcdefghijk", 50, "abcdefghi…" },
             { "ééééééééééé", 50, "ééééééééé…" },
             { "abcdefgh klmno", 50, "abcdefgh…" }, // no space before the ellipsis
             { "one\ntwo", 50, "one…" },
             { "", 50, "" },
             { "abc", 3, "…" },
         }) {
        EXPECT_EQ(truncatedToWidth(c.text, font, c.width), c.shown) << c.text;
    }
    // Two lines of ten: "one two " and "three four ", the second cut for the ellipsis.
    EXPECT_EQ(truncatedToLines("one two three four five six", font, 50, 2), "one two three fou…");
    EXPECT_EQ(truncatedToLines("one two three four five six", font, 50, 3), "one two three four five six");
    EXPECT_EQ(truncatedToLines("one\ntwo\nthree", font, 50, 2), "one\ntwo…");
    EXPECT_EQ(truncatedToLines("one\ntwo\nthree", font, 0, 2), "one\ntwo…");
}

TEST_F(TextTruncationTest, ALongTextCostsAsMuchAsItsShownBeginning)
{
    const std::string megabyte = words(1 << 20);
    m_measurer->measured = 0;
    const std::string shown = truncatedToLines(megabyte, font, 400, 20);
    EXPECT_EQ(shown.substr(shown.size() - 3), "…");
    EXPECT_EQ(TextLayout(shown, font, 400, 400, TextAlignment::Left).lines().size(), 20u);
    EXPECT_LT(m_measurer->measured, 50000u);
    m_measurer->measured = 0;
    EXPECT_EQ(truncatedToWidth(megabyte, font, 400), megabyte.substr(0, 79) + "…");
    EXPECT_LT(m_measurer->measured, 5000u);
}

TEST_F(TextTruncationTest, ATextTooLargeForItsBoxShowsSmallerDownToTheLeastSize)
{
    // A box 590 wide and 56 high, at 28 points down to 18, on two lines at most: a point of
    // size is half a point of width a character and 1.25 points of height a line, so at
    // 28 points one line of 42 characters fits, at 22 two of 53, at 18 two of 65.
    const Font base = Font::system(28);
    struct Case {
        std::string text;
        size_t maxLines;
        double height;
        double size;
        size_t lines;
    };
    for (const Case& c : std::vector<Case> {
             { "x", 2, 56, 28, 1 },
             { "", 2, 56, 28, 1 },
             { std::string(42, 'x'), 2, 56, 28, 1 },
             { std::string(47, 'x'), 2, 56, 25, 1 }, // one line of 47 at 25
             { std::string(100, 'x'), 2, 56, 22, 2 }, // two lines need 22 or less
             { std::string(130, 'x'), 2, 56, 18, 2 },
             { std::string(131, 'x'), 2, 56, 18, 2 }, // too long even at 18: cut to two lines
             { words(2000), 2, 56, 18, 2 },
             { std::string(131, 'x'), 1, 56, 18, 1 }, // one line at most
             { std::string(131, 'x'), 0, 56, 18, 2 }, // any number: as many as fit
             { "x", 2, 20, 18, 1 }, // not a line fits: one at the least size
         }) {
        const TextFit fit = fittedToBox(c.text, base, 590, c.height, c.maxLines, 18);
        EXPECT_EQ(fit.font, base.withSize(c.size)) << c.text.size() << " in " << c.maxLines << ": " << fit.font.pointSize();
        EXPECT_EQ(fit.lines, c.lines) << c.text.size() << " in " << c.maxLines;
    }
    // A font already below the least size keeps its own.
    EXPECT_EQ(fittedToBox(words(2000), Font::system(12), 590, 56, 2, 18).font.pointSize(), 12);
}

TEST(TextTruncation, FitsWithRealGlyphs)
{
    auto previous = TextMeasurer::install(std::make_shared<PangoTextMeasurer>());
    const Font font = Font::system(16);
    const std::string text = "Write the second chapter of the thesis before the Monday class";
    const std::string shown = truncatedToWidth(text, font, 200);
    EXPECT_LE(TextMeasurer::current().measure(shown, font).width, 200);
    EXPECT_GT(TextMeasurer::current().measure(shown, font).width, 170);
    EXPECT_EQ(text.substr(0, shown.size() - 3), shown.substr(0, shown.size() - 3));
    TextMeasurer::install(previous);
}

// Cost of rendering view trees into a window's Cairo surface: a panel like the
// program's screens, and a full-screen overlay frame.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/classes/Registration.h"
#include "platform/graphics/Painter.h"
#include "platform/views/Application.h"
#include "platform/views/Layer.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

using namespace qw::platform;

namespace {

// A row with a label, as the task list draws it.
class Label : public View {
public:
    Label(Rect frame, std::string text) : View(frame), m_text(std::move(text)) {}
    void drawRect(Painter& p, const Rect&) override
    {
        // Each label draws its text inside its own bounds inset by 8 and 4, in the 15-point system
        // font and one fixed colour.
        p.drawText(m_text, bounds().insetBy(8, 4), Font::system(15), Colour::from_bytes(134, 144, 121));
    }

private:
    std::string m_text;
};

// A 600 × 500 panel of 40 views: a rounded white box, a title, a footer with three
// buttons and separators, and 12 rows of box, label and status circle.
std::shared_ptr<View> makePanel(Rect frame)
{
    // The panel's own layer draws the rounded white box with its faint border; everything else is
    // added as subviews.
    auto panel = std::make_shared<View>(frame);
    panel->layer().setBackgroundColor(Colour::white());
    panel->layer().setCornerRadius(10);
    panel->layer().setBorderWidth(1);
    panel->layer().setBorderColor(Colour(0, 0, 0, 0.06));
    panel->addSubview(std::make_shared<Label>(Rect{20, 440, 450, 50}, "What You're Doing Today"));
    for (int i = 0; i < 3; ++i) {
        // The three buttons sit side by side at x 0, 200 and 400, each 200 wide, so together they
        // fill the panel's 600-point width.
        auto button = std::make_shared<Label>(Rect{i * 200.0, 0, 200, 55}, "Save Task");
        button->layer().setBackgroundColor(Colour::from_bytes(251, 250, 244));
        panel->addSubview(button);
    }
    // The separator is 1 high at y 54, one less than the buttons' 55-point height.
    auto top = std::make_shared<View>(Rect{0, 54, 600, 1});
    top->layer().setBackgroundColor(Colour::from_bytes(230, 230, 230));
    panel->addSubview(top);
    for (int i = 0; i < 12; ++i) {
        // Rows step 30 apart and are 28 high, so the last row (i = 11) spans y 400 to 428, short
        // of the title at y 440.
        auto row = std::make_shared<View>(Rect{20, 70 + i * 30.0, 560, 28});
        // Odd and even rows get different fills.
        row->layer().setBackgroundColor(i % 2 ? Colour::from_bytes(242, 244, 238) : Colour::from_bytes(250, 252, 246));
        row->layer().setCornerRadius(4);
        // The label starts at x 30, past the status circle at x 6 to 22.
        row->addSubview(std::make_shared<Label>(Rect{30, 0, 500, 28}, "Write the weekly report " + std::to_string(i)));
        auto circle = std::make_shared<View>(Rect{6, 6, 16, 16});
        // A corner radius of 8 on a 16 × 16 view rounds it into a circle.
        circle->layer().setCornerRadius(8);
        circle->layer().setBorderWidth(1.5);
        circle->layer().setBorderColor(Colour::from_bytes(134, 144, 121));
        row->addSubview(circle);
        panel->addSubview(row);
    }
    return panel;
}

void RenderPanel600x500(benchmark::State& state)
{
    Application::resetShared();
    auto window = std::make_shared<Window>(Rect{0, 0, 600, 500});
    window->contentView()->addSubview(makePanel({0, 0, 600, 500}));
    // Only display() is timed; the window and panel are built before the loop starts.
    for (auto _ : state)
        window->display();
}
BENCHMARK(RenderPanel600x500)->Unit(benchmark::kMillisecond);

void RenderFullWindow1920x1080(benchmark::State& state)
{
    Application::resetShared();
    auto window = std::make_shared<Window>(Rect{0, 0, 1920, 1080});
    // The full-screen frame is a translucent white on a window marked not opaque, with the panel
    // centred: (1920 − 600) / 2 = 660 and (1080 − 500) / 2 = 290.
    window->setBackgroundColor(Colour(1, 1, 1, 0.9));
    window->setOpaque(false);
    auto panel = makePanel({660, 290, 600, 500});
    window->contentView()->addSubview(panel);
    for (auto _ : state)
        window->display();
}
BENCHMARK(RenderFullWindow1920x1080)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Registration runs once, before any benchmark builds views.
    qw::platform::registerLibrary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

#include <string>
#include <vector>

#include "app/controls/ControlsFixture.h"
#include "app/screens/Registration.h"
#include "app/screens/tasklist/QWTaskStatusCircle.h"

using qw::app::QWTaskStatusCircle;
using qw::platform::Point;
using qw::platform::Rect;

namespace {

class StatusCircleTest : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        qw::app::registerScreens();
    }
    // A circle at (100, 100) in the window, its action going to the fixture's target.
    std::shared_ptr<QWTaskStatusCircle> circle(double size, const std::string& status)
    {
        auto c = QWTaskStatusCircle::make({ 100, 100, size, size });
        c->setStatus(status);
        c->setTarget(target);
        c->setAction("task_complete_action");
        window->contentView()->addSubview(c);
        return c;
    }
    // The window pixel at a point of the circle's own coordinates counted from its top-left.
    std::uint32_t at(const QWTaskStatusCircle& c, double x, double yFromTop)
    {
        const Point p = c.convertPointToView({ x, c.isFlipped() ? yFromTop : c.bounds().height() - yFromTop }, nullptr);
        return pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

const std::uint32_t white = 0xffffff;
const std::uint32_t green = 0x869079;  // 134, 144, 121

} // namespace

TEST_F(StatusCircleTest, OpenEnteredAndDoneAreThreePicturesOfTheOneOval)
{
    struct Case {
        const char* status;
        double size;
        bool entered;
        bool filled;
        bool faint;
    };
    const std::vector<Case> cases { { "not-done", 30, false, false, false }, { "not-done", 30, true, false, true },
        { "done", 30, false, true, false }, { "done", 30, true, true, false }, { "later", 30, false, false, false },
        { "done", 24, false, true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + std::to_string(c.size) + (c.entered ? " entered" : ""));
        auto view = circle(c.size, c.status);
        if (c.entered)
            view->mouseEntered(qw::platform::Event::mouse(qw::platform::Event::Type::MouseEntered, { 0, 0 }));
        window->display();
        // The oval is half the view wide, 1 in from the left and 3 below the top.
        const double d = c.size / 2;
        EXPECT_EQ(view->ovalRect().size, (qw::platform::Size { d, d }));
        const std::uint32_t centre = at(*view, 1 + d / 2, 3 + d / 2);
        if (c.filled)
            EXPECT_EQ(centre, green);
        else if (c.faint)
            EXPECT_TRUE(centre != white && centre != green) << std::hex << centre;
        else
            EXPECT_EQ(centre, white);
        // The outline is drawn in every picture; outside the oval nothing is.
        EXPECT_NE(at(*view, 1, 3 + d / 2), white);
        EXPECT_EQ(at(*view, c.size - 2, c.size - 2), white);
        view->removeFromSuperview();
    }
}

TEST_F(StatusCircleTest, ANewStatusShowsAtTheNextRedrawAndAClickSendsTheAction)
{
    auto view = circle(30, "not-done");
    window->display();
    view->setStatus("done");
    EXPECT_EQ(at(*view, 8.5, 10.5), white);
    view->setNeedsDisplay();
    window->display();
    EXPECT_EQ(at(*view, 8.5, 10.5), green);
    EXPECT_FALSE(view->acceptsFirstResponder());
    // A click anywhere in its bounds, also outside the drawn oval, is the button's.
    click(view->convertPointToView({ 28, 28 }, nullptr));
    EXPECT_EQ(actions, (std::vector<std::string> { "task_complete_action" }));
    EXPECT_EQ(view->status(), "done");
}

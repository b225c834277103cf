/*
 * Checks that a ViewController builds its view lazily and only once through loadView. It also
 * checks that a plain controller supplies a view of its own and clears that view's constraint flag
 * in updateViewConstraints.
 */
#include <gtest/gtest.h>

#include "platform/View.h"
#include "platform/ViewController.h"

using namespace qw::platform;

namespace {
// Counts loadView calls, so the test can show that a second view() reuses the stored view.
class Counting : public ViewController {
public:
    int loads = 0;
    void loadView() override
    {
        ++loads;
        // Asking for the view while it is being made answers nothing instead of recursing.
        EXPECT_EQ(view(), nullptr);
        setView(std::make_shared<View>(Rect{0, 0, 10, 20}));
    }
};
} // namespace

TEST(ViewController, MakesItsViewOnceOnFirstAccess)
{
    Counting c;
    EXPECT_FALSE(c.isViewLoaded());
    auto v = c.view();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->frame(), (Rect{0, 0, 10, 20}));
    EXPECT_EQ(c.view(), v);
    EXPECT_EQ(c.loads, 1);

    ViewController plain;
    EXPECT_TRUE(plain.view());
    plain.view()->setNeedsUpdateConstraints();
    plain.updateViewConstraints();
    EXPECT_FALSE(plain.view()->needsUpdateConstraints());
}

/*
 * Tests how alerts are answered on the desktop: the GTK presenter's mapping from a dialog's
 * response code to a button index, and the headless presenter, which logs the alert and answers it
 * as cancelled without entering a modal loop.
 */
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "common/LogCapture.h"
#include "platform/controls/Alert.h"
#include "platform/desktop/GtkAlertPresenter.h"
#include "platform/desktop/HeadlessAlertPresenter.h"
#include "platform/foundation/ManualRunLoop.h"

using namespace std::chrono_literals;
namespace p = qw::platform;
namespace d = qw::platform::desktop;

namespace {

TEST(GtkAlertPresenter, DialogResponsesBecomeButtonIndexesAndEscapeIsCancel)
{
    const std::vector<std::string> quit = {"Quit", "Cancel"};
    const std::vector<std::string> consent = {"Sure Dalvio, no problem!", "No thanks, I don't want to help."};
    struct Case {
        int response;
        const std::vector<std::string>& buttons;
        std::optional<std::size_t> answer;
    };
    // Codes 0 and 1 are button indexes; delete-event and cancel become the index of the button
    // titled "Cancel", or no answer when there is none; GTK_RESPONSE_NONE and the out-of-range 2
    // give no answer.
    const Case cases[] = {
        {0, quit, 0},
        {1, quit, 1},
        {GTK_RESPONSE_DELETE_EVENT, quit, 1}, // Escape or the window's close: "Cancel"
        {GTK_RESPONSE_CANCEL, quit, 1},
        {GTK_RESPONSE_DELETE_EVENT, consent, std::nullopt}, // no "Cancel": no answer
        {GTK_RESPONSE_NONE, quit, std::nullopt},            // the dialog was destroyed
        {2, quit, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response);
        EXPECT_EQ(d::GtkAlertPresenter::answerFor(c.response, c.buttons), c.answer);
    }
}

TEST(HeadlessAlertPresenter, AnAlertNobodyCanSeeIsLoggedAndAnsweredWithNoButton)
{
    p::ManualRunLoop loop;
    // The manual loop becomes the main loop, so the alert and the test see the same schedule and
    // modal state.
    p::RunLoop::install_main(&loop);
    p::LogCapture log;
    // The previous presenter is kept and put back at the end, so other tests keep theirs.
    auto previous = p::Alert::setPresenter(std::make_shared<d::HeadlessAlertPresenter>());
    bool fired = false;
    // Queued before runModal, this timer shows the headless alert neither runs the loop modally
    // nor drops what was scheduled.
    loop.schedule_once(0ms, [&] { fired = true; });
    auto alert = std::make_shared<p::Alert>();
    alert->setMessageText("Will you help improve Quindleway?");
    alert->addButtonWithTitle("Sure Dalvio, no problem!");
    alert->addButtonWithTitle("No thanks, I don't want to help.");
    // The answer is CancelResponse even though no button is titled "Cancel".
    EXPECT_EQ(alert->runModal(), p::Alert::CancelResponse);
    EXPECT_TRUE(log.contains("alert not shown (no display): Will you help improve Quindleway?"));
    EXPECT_FALSE(loop.is_modal());
    loop.run_until_idle();
    EXPECT_TRUE(fired);
    p::Alert::setPresenter(previous);
    // Uninstalled before the manual loop goes out of scope.
    p::RunLoop::install_main(nullptr);
}

} // namespace

/*
 * registerScreens defines every class the planning screens use. The shared controls come first,
 * then the task-list views, then each screen's layout class followed by its controller, and last
 * the walkthrough controller. All of this runs under a std::call_once guard, so repeated calls
 * after the first do nothing.
 */
#include "app/screens/Registration.h"

#include <mutex>

#include "app/controls/Registration.h"
#include "app/screens/alldone/SuccessScreen.h"
#include "app/screens/home/HomeController.h"
#include "app/screens/note/FutureScreen.h"
#include "app/screens/settings/SettingsController.h"
#include "app/screens/settings/SettingsLayout.h"
#include "app/screens/sidebar/SidebarScreen.h"
#include "app/screens/plan/PlanController.h"
#include "app/screens/session/ActiveWorkSessionScreen.h"
#include "app/screens/session/FinishedWorkSessionScreen.h"
#include "app/screens/session/StartWorkSessionScreen.h"
#include "app/screens/plan/PlanLayout.h"
#include "app/screens/plan/QWTaskListLayoutView.h"
#include "app/screens/home/HomeLayout.h"
#include "app/screens/tasklist/QWTaskListDatePicker.h"
#include "app/screens/tasklist/QWTaskListView.h"
#include "app/screens/tasklist/QWTaskRowView.h"
#include "app/screens/tasklist/QWTaskStatusCircle.h"
#include "app/screens/walkthrough/WalkthroughController.h"

namespace qw::app {

void registerScreens()
{
    static std::once_flag once;
    // call_once makes concurrent callers wait until the first call has finished, so none sees a
    // partly registered set. If the lambda throws, the flag stays unset and the next call tries
    // again.
    std::call_once(once, [] {
        registerControls();
        // The task-list views are defined through defineClass. The screen classes are defined by
        // asking for classObject, whose result is dropped here since only the defining matters.
        QWTaskStatusCircle::defineClass();
        QWTaskListView::defineClass();
        QWTaskRowView::defineClass();
        QWTaskListDatePicker::defineClass();
        HomeLayout::classObject();
        HomeController::classObject();
        PlanLayout::classObject();
        QWTaskListLayoutView::classObject();
        PlanController::classObject();
        SidebarLayout::classObject();
        SidebarController::classObject();
        SuccessLayout::classObject();
        SuccessController::classObject();
        FutureLayout::classObject();
        FutureController::classObject();
        SettingsLayout::classObject();
        SettingsController::classObject();
        StartWorkSessionLayout::classObject();
        StartWorkSessionController::classObject();
        ActiveWorkSessionLayout::classObject();
        ActiveWorkSessionController::classObject();
        FinishedWorkSessionLayout::classObject();
        FinishedWorkSessionController::classObject();
        WalkthroughController::classObject();
    });
}

} // namespace qw::app

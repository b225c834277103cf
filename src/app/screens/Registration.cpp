#include "app/screens/Registration.h"

#include <mutex>

#include "app/controls/Registration.h"
#include "app/screens/tasklist/QWTaskStatusCircle.h"

namespace qw::app {

void registerScreens()
{
    static std::once_flag once;
    std::call_once(once, [] {
        registerControls();
        QWTaskStatusCircle::defineClass();
    });
}

} // namespace qw::app

#include "platform/views/ViewController.h"

#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"

namespace qw::platform {

ViewController::ViewController() : Responder(platformClass("NSViewController")) {}

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view()
{
    // A loadView that asks for the view while making it gets nothing, not a recursion.
    if (!m_view && !m_loading) {
        m_loading = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_loading};
        // By name, so that a class of the program that defines loadView by name is heard;
        // the platform's own registration runs the C++ loadView.
        if (weak_from_this().expired())
            loadView(); // not owned by a shared_ptr: unreachable by name anyway
        else
            send("loadView");
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) { m_view = std::move(view); }

void ViewController::loadView() { setView(std::make_shared<View>()); }

void ViewController::updateViewConstraints()
{
    if (m_view)
        m_view->setNeedsUpdateConstraints(false);
}

} // namespace qw::platform

#pragma once

#include <memory>

#include "platform/views/Responder.h"

namespace qw::platform {

class View;

// Owns a view that it makes on first demand. Subclasses build their view in loadView,
// in C++ or by name (the default makes a plain view); viewDidLoad is theirs to call once
// the view is placed, as the program's controllers do.
class ViewController : public Responder {
public:
    ViewController();
    explicit ViewController(runtime::Class& cls) : Responder(cls) {}
    ~ViewController() override;

    // The view, made by loadView on the first call.
    std::shared_ptr<View> view();
    void setView(std::shared_ptr<View> view);
    bool isViewLoaded() const { return m_view != nullptr; }

    virtual void loadView();
    virtual void viewDidLoad() {}
    // The default brings the view's constraints up to date (asks the window for a pass).
    virtual void updateViewConstraints();

private:
    std::shared_ptr<View> m_view;
    bool m_loading = false;
};

} // namespace qw::platform

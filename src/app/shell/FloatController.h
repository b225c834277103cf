#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/views/ViewController.h"
#include "runtime/Value.h"

namespace qw::platform {
class View;
}

namespace qw::app {

// Makes the hint boxes (QWFloatBox) on the overlay's content view, remembers the ones
// shown by the text each was made for (the same text never gets a second box), and
// hides them singly or together. One lives for the whole process ($FLOAT). The boxes are
// reached by name only: a box calls `completeHides` back on it when its content is ready.
class FloatController : public platform::ViewController {
public:
    explicit FloatController(runtime::Class& cls);
    static runtime::Class& classObject();
    // `new:` with the view the boxes go into; `boxClass` names the class of the boxes.
    static std::shared_ptr<FloatController> make(std::shared_ptr<platform::View> view, std::string boxClass = "QWFloatBox");

    // Answers the new box, or false when a box for that text is shown already. Options,
    // by text keys: "size" [w, h] (284 × 100), "edge" ("right"), "view" (shown instead
    // of the text as HTML).
    runtime::Value create(const std::string& text, bool hideOthers = false, const runtime::Value& options = runtime::Value());
    // Hides that box and forgets it; anything but a shown box changes nothing.
    void hide(const runtime::Value& box);
    // Forgets every box: hidden at once with `now` (with those left for completeHides),
    // else left for completeHides.
    void hideAll(bool now = false);
    void completeHides();

    const std::vector<runtime::Value>& floats() const { return m_floats; }
    const std::vector<std::string>& strs() const { return m_strs; }
    const std::vector<runtime::Value>& toHide() const { return m_toHide; }

private:
    std::shared_ptr<platform::View> m_view;
    std::string m_boxClass;
    std::vector<runtime::Value> m_floats;
    std::vector<std::string> m_strs;
    std::vector<runtime::Value> m_toHide;
};

} // namespace qw::app

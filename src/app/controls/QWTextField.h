#pragma once

#include <memory>
#include <string>

#include "platform/controls/TextField.h"

namespace qw::app {

// The text field inside a padded field: no focus ring, a float text nothing shows, and a
// deferred start of editing. Becoming first responder is accepted at once; 50 ms later
// editing starts, if the field is then still the key window's first responder.
class QWTextField : public platform::TextField {
public:
    explicit QWTextField(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWTextField> make(platform::Rect frame = {});
    static void defineClass();

    const std::string& floatText() const { return m_floatText; }
    void setFloatText(std::string text) { m_floatText = std::move(text); }
    void setParent(const std::shared_ptr<platform::View>& parent) { m_parent = parent; }
    std::shared_ptr<platform::View> parent() const { return m_parent.lock(); }
    // A 300 ms shot that does nothing.
    void positionFloat();

    // How the screens focus a field by name: through the window, so that it becomes its
    // first responder and typed keys reach it; outside a window, the field's own answer.
    bool focus();

    bool becomeFirstResponder() override;

protected:
    // The padded box around the field carries the look: the field itself draws no line, yet
    // keeps a framed field's text inset, so the text stands where the box's padding puts it.
    void drawFrame(platform::Painter&, const platform::Rect&) override {}

private:
    std::string m_floatText;
    std::weak_ptr<platform::View> m_parent;
};

} // namespace qw::app

#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/TextAlignment.h"
#include "platform/views/View.h"

namespace qw::platform {

// A view that sends an action, by name, to a target (or up the responder chain when it
// has none) and shows a value.
class Control : public View {
public:
    explicit Control(Rect frame = {});
    explicit Control(runtime::Class& cls, Rect frame = {});

    std::shared_ptr<runtime::Object> target() const { return m_target.lock(); }
    void setTarget(const std::shared_ptr<runtime::Object>& target) { m_target = target; }
    const std::string& action() const { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }
    // Sends the action through the application; false without an action or when nobody
    // answers it.
    bool sendAction();

    virtual std::string stringValue() const { return m_stringValue; }
    virtual void setStringValue(std::string value);

    const Font& font() const { return m_font; }
    virtual void setFont(Font font);
    TextAlignment alignment() const { return m_alignment; }
    void setAlignment(TextAlignment a);
    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    // A control that refuses the first responder is clicked without taking the keyboard
    // focus from where it is (a button beside a form, say); only controls that would
    // otherwise take it ask this.
    bool refusesFirstResponder() const { return m_refusesFirstResponder; }
    void setRefusesFirstResponder(bool on) { m_refusesFirstResponder = on; }

private:
    std::weak_ptr<runtime::Object> m_target;
    std::string m_action;
    std::string m_stringValue;
    Font m_font = Font::system(13);
    TextAlignment m_alignment = TextAlignment::Natural;
    bool m_enabled = true;
    bool m_refusesFirstResponder = false;
};

} // namespace qw::platform

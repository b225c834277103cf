#pragma once

#include <memory>

#include "platform/views/Event.h"
#include "runtime/Object.h"

namespace qw::platform {

// Something that takes part in event handling: views, windows, the application and view
// controllers. An event a responder does not handle goes to its next responder. Every
// responder is an object of the object model, made with its class (NSView, NSWindow …).
class Responder : public runtime::Object {
public:
    explicit Responder(runtime::Class& cls) : runtime::Object(cls) {}
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;
    virtual ~Responder() = default;

    // The next responder: set explicitly (a view controller placed after its view), or
    // the default of the subclass (a view's superview, a content view's window).
    virtual Responder* nextResponder() const { return m_nextResponder.lock().get(); }
    void setNextResponder(const std::shared_ptr<Responder>& next) { m_nextResponder = next; }

    virtual bool acceptsFirstResponder() const { return false; }
    // Asked when the window wants to make this its first responder; false refuses.
    virtual bool becomeFirstResponder() { return true; }
    // Asked when the window wants to take first-responder status away; false keeps it.
    virtual bool resignFirstResponder() { return true; }
    // Told to a window's first responder when the window became the key window or
    // stopped being it, and when the application, shown or made active again, gives the
    // key window the keyboard back.
    virtual void windowKeyStatusChanged() {}

    virtual void mouseDown(const Event& e) { forward(&Responder::mouseDown, e); }
    virtual void mouseUp(const Event& e) { forward(&Responder::mouseUp, e); }
    virtual void mouseDragged(const Event& e) { forward(&Responder::mouseDragged, e); }
    virtual void rightMouseDown(const Event& e) { forward(&Responder::rightMouseDown, e); }
    virtual void rightMouseUp(const Event& e) { forward(&Responder::rightMouseUp, e); }
    virtual void mouseMoved(const Event& e) { forward(&Responder::mouseMoved, e); }
    virtual void mouseEntered(const Event& e) { forward(&Responder::mouseEntered, e); }
    virtual void mouseExited(const Event& e) { forward(&Responder::mouseExited, e); }
    virtual void scrollWheel(const Event& e) { forward(&Responder::scrollWheel, e); }
    virtual void keyDown(const Event& e) { forward(&Responder::keyDown, e); }
    virtual void keyUp(const Event& e) { forward(&Responder::keyUp, e); }
    virtual void flagsChanged(const Event& e) { forward(&Responder::flagsChanged, e); }

    // Hands the event to the handler of its type.
    void dispatch(const Event& e);

protected:
    template<typename T>
    std::shared_ptr<T> protectedSelf()
    {
        return std::static_pointer_cast<T>(shared_from_this());
    }

private:
    void forward(void (Responder::*handler)(const Event&), const Event& e)
    {
        if (Responder* next = nextResponder())
            (next->*handler)(e);
    }

    std::weak_ptr<Responder> m_nextResponder;
};

} // namespace qw::platform

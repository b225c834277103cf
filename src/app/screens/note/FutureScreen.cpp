/*
 * Builds the note screen. FutureLayout adds a title, a scroll view holding a QWTextView made
 * during styling, and a footer; FutureController owns that layout. The controller puts incoming
 * text into the note through insertText:, offers the text view as first responder, and hands
 * control back to the panel on Escape or the return action. The note's text lives only in the text
 * view, and nothing here stores it.
 */
#include "app/screens/note/FutureScreen.h"

#include "app/Globals.h"
#include "app/controls/QWTextView.h"
#include "app/shell/PanelController.h"
#include "lib/layout/Registration.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/ScrollView.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Runtime.h"

namespace qw::app {

using runtime::Call;
using runtime::Symbol;
using runtime::Value;

namespace {

using qw::runtime::sym;

} // namespace

runtime::Class& FutureLayout::classObject()
{
    // A function-local static defines the class once. registerLibrary is called before deriving
    // from Layout's class.
    static runtime::Class& cls = [] () -> runtime::Class& {
        layout::registerLibrary();
        auto& c = runtime::Runtime::instance().defineClass("FutureLayout", &Layout::classObject());
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<FutureLayout>(k); });
        defineStyle(c, "title", &FutureLayout::title_style);
        defineStyle(c, "note_inp", &FutureLayout::note_inp_style);
        defineStyle(c, "button_footer", &FutureLayout::button_footer_style);
        return c;
    }();
    return cls;
}

void FutureLayout::layout()
{
    add(platform::platformClass("NSTextView").self(), sym("title"));
    add(platform::platformClass("NSScrollView").self(), sym("note_inp"));
    add(runtime::Runtime::instance().classNamed("QWButtonFooter").self(), sym("button_footer"));
}

void FutureLayout::title_style()
{
    s("insertText", "Future Note");
    s("editable", false);
    s("font", platform::fontValue(platform::Font::title(24)));
    s("textColor", platform::colourValue(platform::Colour::from_bytes(190, 203, 185)));
    s("width", 550);
    s("height", 100);
    s("left", 20);
    // The title is placed by its bottom rather than its top.
    s("bottom", 272);
}

void FutureLayout::note_inp_style()
{
    // The style's target is the scroll view added as note_inp, configured directly rather than
    // through s.
    auto& scroll = target().as<platform::ScrollView>();
    scroll.setHasVerticalScroller(true);
    scroll.setHasHorizontalScroller(false);
    scroll.setBorderType(0);
    // The text view is created here, so m_text stays null until this style has run. setTextString
    // and text() depend on it.
    m_text = QWTextView::make({ 55, 20, 550, 400 });
    m_text->setString("");
    m_text->setEditable(true);
    m_text->setFont(platform::Font::system(18));
    m_text->setTextColor(platform::Colour::from_bytes(158, 158, 158));
    // The scroll view handles scrolling, with the text view as its document.
    scroll.setDocumentView(m_text);
    // The scroll view sits 70 from the top and is 267 high and 550 wide, the same width as the
    // text view.
    s.constraints([this] {
        s("top", 70);
        s("left", 20);
        s("width", 550);
        s("height", 267);
    });
}

void FutureLayout::button_footer_style()
{
    s("width", 600);
    s("height", 55);
    s("left", 0);
    s("bottom", 0);
    s("addButton:", Value::dictionary({ { sym("text"), Value("") }, { sym("target"), m_controller } }));
    s("addButton:", Value::dictionary({ { sym("text"), Value("Return to Tasks") }, { sym("target"), m_controller } }));
    s("drawButtons");
}

void FutureLayout::setTextString(const std::string& text)
{
    // Does nothing before note_inp_style has created the text view.
    if (m_text)
        m_text->setString(text);
}

runtime::Class& FutureController::classObject()
{
    static runtime::Class& cls = [] () -> runtime::Class& {
        auto& c = runtime::Runtime::instance().defineClass("FutureController", &platform::platformClass("NSViewController"));
        c.setAllocator([](runtime::Class& k) -> std::shared_ptr<runtime::Object> { return std::make_shared<FutureController>(k); });
        auto self = [](const Call& call) -> FutureController& { return call.selfAs<FutureController>(); };
        c.define("recommendedFirstResponder", [self](const Call& call) { return self(call).recommendedFirstResponder(); });
        c.define("onKeyUp:", [self](const Call& call) {
            if (auto event = call.arg(0).pointerAs<platform::EventObject>())
                self(call).onKeyUp(event->event.keyCode());
            return Value();
        });
        // The argument is converted to text and replaces the whole note.
        c.define("insertText:", [self](const Call& call) { self(call).insertText(call.arg(0).toText()); return Value(); });
        c.define("return_to_tasks_action", [self](const Call& call) { self(call).return_to_tasks_action(); return Value(); });
        return c;
    }();
    return cls;
}

void FutureController::loadView()
{
    m_layout = std::static_pointer_cast<FutureLayout>(FutureLayout::classObject().newInstance().objectPointer());
    m_layout->setController(self());
    setView(m_layout->view().pointerAs<platform::View>());
}

Value FutureController::recommendedFirstResponder()
{
    // The note's text view itself takes the focus, so typing goes on in the note.
    view();
    // Returns nil when no layout or text view exists yet.
    return m_layout && m_layout->text() ? Value(std::static_pointer_cast<runtime::Object>(m_layout->text())) : Value();
}

void FutureController::onKeyUp(std::uint16_t keyCode)
{
    // Escape (53) leaves the note the same way as the footer's return action.
    if (keyCode == 53)
        return_to_tasks_action();
}

void FutureController::insertText(const std::string& text)
{
    // view() is called before m_layout is used, which relies on it having run loadView when the
    // view is not yet loaded.
    view();
    m_layout->setTextString(text);
}

void FutureController::return_to_tasks_action()
{
    // The panel chooses the next screen; the typed note stays only in the text view.
    if (auto& panel = Globals::the_panel())
        panel->loadAppropriatePanel();
}

} // namespace qw::app

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lib/layout/Layout.h"
#include "platform/views/ViewController.h"

namespace qw::app {

class QWTextView;

// The note's tree: the title "Future Note", the scrolling note and the footer.
class FutureLayout : public layout::Layout {
public:
    explicit FutureLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();

    void layout() override;
    void title_style();
    void note_inp_style();
    void button_footer_style();
    void setController(runtime::Value controller) { m_controller = std::move(controller); }
    // Replaces the whole note.
    void setTextString(const std::string& text);
    const std::shared_ptr<QWTextView>& text() const { return m_text; }

private:
    runtime::Value m_controller;
    std::shared_ptr<QWTextView> m_text;
};

// The throw-away note ("future"), opened by typing on home or by home's footer; never
// stored. Escape and "Return to Tasks" let the panel choose the screen.
class FutureController : public platform::ViewController {
public:
    explicit FutureController(runtime::Class& cls) : platform::ViewController(cls) { }
    static runtime::Class& classObject();

    void loadView() override;
    runtime::Value recommendedFirstResponder();
    void onKeyUp(std::uint16_t keyCode);
    void insertText(const std::string& text);
    void return_to_tasks_action();
    const std::shared_ptr<FutureLayout>& layout() const { return m_layout; }

private:
    std::shared_ptr<FutureLayout> m_layout;
};

} // namespace qw::app

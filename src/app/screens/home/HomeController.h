#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/screens/tasklist/TaskListHolder.h"
#include "platform/graphics/Font.h"
#include "platform/views/ViewController.h"
#include "runtime/Value.h"

namespace qw::app {

class HomeLayout;
class QWTaskListDatePicker;
class QWTaskListView;

// The home screen ("home"): today's tasks under "What You're Doing Today", the calendar
// after the title and the footer that opens the note. The panel is the list's height
// plus 136 high; every show returns the list, the title and the calendar to today.
class HomeController : public platform::ViewController, public TaskListHolder {
public:
    explicit HomeController(runtime::Class& cls) : platform::ViewController(cls) { }
    static runtime::Class& classObject();

    void setController(runtime::Value controller) { m_controller = std::move(controller); }
    runtime::Value panelController() const override { return m_controller; }
    double panelHeight() const;
    void loadView() override;
    void updateViewConstraints() override;
    void postSwitch();
    void updatePanelHeight() override;
    // On the title line for a few seconds, in a size that fits two lines; then the
    // title comes back.
    void showChangeNotSaved(const std::string& text) override;
    static constexpr std::int64_t messageMilliseconds = 8000;
    void loadTaskListDatePicker();
    void start_typing_to_write_a_zaradidazo_action();

    const std::shared_ptr<HomeLayout>& layout() const { return m_layout; }
    std::shared_ptr<QWTaskListView> taskList() const;
    std::shared_ptr<QWTaskListDatePicker> picker() const;

private:
    // The title and the calendar back in the message's place.
    void endMessage();

    runtime::Value m_controller;
    std::shared_ptr<HomeLayout> m_layout;
    // The message on the title line, and the title it stands in for.
    std::optional<std::string> m_message;
    platform::Font m_titleFont;
    std::string m_titleText;
};

} // namespace qw::app

#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/views/ViewController.h"
#include "runtime/Value.h"

namespace qw::app {

class SettingsDistractionsLayout;
class SettingsLayout;

// The settings screen ("settings") and the target of every pop-up that edits a setting:
// those of its General and Auto-Appear tabs and those of the walkthrough's pages. Each
// pop-up's action is named after its key ("idle_action", …); the controller finds the
// pop-up through its `source` (this screen's layout, or a walkthrough page while the
// page is shown) and stores the value at the chosen position. One path stores a setting.
class SettingsController : public platform::ViewController {
public:
    explicit SettingsController(runtime::Class& cls) : platform::ViewController(cls) { }
    static runtime::Class& classObject();

    // The screen hooks.
    void setController(runtime::Value controller) { m_controller = std::move(controller); }
    double panelHeight() const { return 450; }
    void loadView() override;
    void updateViewConstraints() override;
    void postSwitch();
    void onKeyUp(std::uint16_t keyCode);
    void done_action();

    // Where saveSetting finds the pop-ups: a layout answering `get` with a pop-up's id.
    const runtime::Value& source() const { return m_source; }
    void setSource(runtime::Value source) { m_source = std::move(source); }

    // Reads the selected position of the pop-up `popupId` and stores that position's value
    // of `key`. While the source is this screen's layout the pop-up is looked up in the tab
    // `tabId`; any other source is searched itself and the tab is not used. A pop-up that
    // cannot be found, or that selects nothing storable, is logged and stores nothing;
    // answers whether the setting was stored. A setting whose file cannot be written
    // shows the stored value again, and the title of the screen the pop-up stands on says
    // why: this screen's, or the source's when it answers "showFailure:" (and
    // "showOwnTitle" once a setting is stored again).
    bool saveSetting(const std::string& key, const std::string& popupId, const runtime::Value& tabId = runtime::Value(false));

    // The keyboard follows what the settings show: the add-site box's field has it whenever
    // the box shows (SettingsDistractionsLayout::keyboardToBox), and a field on a tab that
    // is not shown gives it up, so that keys typed change nothing nobody sees. Run at every
    // show of the settings and whenever a tab is chosen.
    void keyboardToShownTab();

    // The title line above the tabs: its own text (or, while the distracting sites cannot
    // be read, that they cannot), or why a change made on a tab could not be stored.
    void showOwnTitle();
    void sayWhy(const std::string& text);

    const std::shared_ptr<SettingsLayout>& layout() const { return m_layout; }
    const runtime::Value& panelController() const { return m_controller; }

    static constexpr const char* defaultTitle = "Quindleway Settings";

private:
    bool sourceIsOwnLayout() const;
    std::shared_ptr<SettingsDistractionsLayout> distractions() const;

    std::shared_ptr<SettingsLayout> m_layout;
    runtime::Value m_source;
    runtime::Value m_controller;
};

} // namespace qw::app

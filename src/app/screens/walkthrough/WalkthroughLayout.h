#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "lib/layout/Layout.h"

namespace qw::layout {
class Constraint;
}

namespace qw::platform {
class Bundle;
}

namespace qw::app {

class WalkthroughController;

// The walkthrough's strip of pages: `shell`, 590 points wide, holds the five pages side
// by side, each 590 wide at left index × 590, so that only the page whose left
// constraint is 0 lies inside it. Moving on shifts every left constraint by 590.
class WalkthroughLayout : public layout::Layout {
public:
    static constexpr double PageWidth = 590;

    explicit WalkthroughLayout(runtime::Class& cls) : Layout(cls) { }
    static runtime::Class& classObject();
    static std::shared_ptr<WalkthroughLayout> make();

    void setController(const std::shared_ptr<WalkthroughController>& controller) { m_controller = controller; }
    void setSettingsController(runtime::Value controller) { m_settingsController = std::move(controller); }
    const runtime::Value& settingsController() const { return m_settingsController; }

    // The page builders: a new page layout with its title, text, pop-ups and button.
    runtime::Value welcome_view();
    runtime::Value setup_view();
    runtime::Value dayend_view();
    runtime::Value distractions_view();
    runtime::Value finish_view();

    void layout() override;
    void welcome_style() { pageStyle("welcome"); }
    void setup_style() { pageStyle("setup"); }
    void dayend_style() { pageStyle("dayend"); }
    void distractions_style() { pageStyle("distractions"); }
    void finish_style() { pageStyle("finish"); }

    // The constraints of `shell` (top 0, left 0, width 590, height 350), the first time.
    void addConstraints();
    // `shell` becomes `height` less 8 tall once its constraints exist.
    void adjustHeight(double height);
    std::int64_t getSectionIndex(const std::string& id) const;
    double getSectionHeight(const std::string& id) const;

    std::int64_t onSection() const { return m_onSection; }
    void setOnSection(std::int64_t section) { m_onSection = section; }
    const std::vector<std::shared_ptr<layout::Constraint>>& lefts() const { return m_lefts; }
    const std::shared_ptr<layout::Constraint>& shellHeight() const { return m_shellHeight; }

    // The text of a page: its body from the bundle's <id>.html; a
    // missing file is logged and reads as nothing. On the distractions page the link to
    // the extension's information page is `extensionUrl`, or when that is empty the link
    // and the parenthesis after it are left out.
    static std::optional<std::string> pageText(const std::string& id, const platform::Bundle& bundle, const std::string& extensionUrl);
    // The address this build links to from the distractions page ("" for none).
    static std::string extensionInfoUrl();

private:
    struct Page {
        runtime::Value view;
        double height = 0;
        std::int64_t index = 0;
    };
    runtime::Value page(const std::string& id);
    void pageStyle(const std::string& id);

    std::weak_ptr<WalkthroughController> m_controller;
    runtime::Value m_settingsController;
    std::int64_t m_onSection = 0;
    std::vector<std::shared_ptr<layout::Constraint>> m_lefts;
    std::shared_ptr<layout::Constraint> m_shellHeight;
    std::map<std::string, Page> m_registry;
    bool m_constraintsAdded = false;
};

} // namespace qw::app

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/views/View.h"

namespace qw::app {

class QWButton;

// The settings screen's tabbed container: a row of text tabs on a white rounded bar, one
// content view per tab below it. Choosing a tab shows its view, sets its title bold and
// tells the layout object the tab's height (updateHeight:, by name).
class QWTabLayout : public platform::View {
public:
    explicit QWTabLayout(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWTabLayout> make(platform::Rect frame = {});
    static void defineClass();

    void setLayout(const std::shared_ptr<runtime::Object>& layout) { m_layout = layout; }
    void registerTab(const std::string& title, const std::shared_ptr<platform::View>& view, double height);
    void initTabs();
    // Shows tab i; an index outside the tabs, or a switch before a layout object was
    // given, changes nothing.
    void switchToTab(std::int64_t index);
    void switchTab(const platform::View* sender);
    platform::AttributedString attrText(const std::string& text, bool selected = false) const;
    void addTabButton(const std::string& title);
    void addTabConstraints(const std::shared_ptr<QWButton>& button);
    void addContentConstraints(const std::shared_ptr<platform::View>& view);

    const std::vector<std::shared_ptr<platform::View>>& tabs() const { return m_tabs; }
    const std::vector<std::shared_ptr<QWButton>>& tabButtons() const { return m_tabButtons; }
    const std::vector<double>& heights() const { return m_heights; }

    void drawRect(platform::Painter& painter, const platform::Rect& dirtyRect) override;

private:
    std::vector<std::shared_ptr<platform::View>> m_tabs;
    std::vector<std::shared_ptr<QWButton>> m_tabButtons;
    std::vector<double> m_heights;
    std::weak_ptr<runtime::Object> m_layout;
    double m_lastTabX = 40;
    platform::Font m_btnFont;
    platform::Font m_btnSelectedFont;
    double m_btnRightPadding = 30;
};

} // namespace qw::app

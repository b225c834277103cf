/*
 * Builds a tab strip view. Each registerTab adds a content view, a tab button placed by
 * constraints to the right of the previous one, and a height, kept in three parallel lists that
 * share one index. initTabs pins every content view below the strip and shows tab 0. A button's
 * switchTab: action finds that button's index, and switchToTab hides the other views, sets the
 * chosen title bold and sends its height to the layout object. defineClass exposes these steps to
 * layouts by message name.
 */
#include "app/controls/QWTabLayout.h"

#include <fmt/format.h>

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "app/controls/QWButton.h"
#include "app/controls/QWButtonCell.h"
#include "platform/classes/PlatformValues.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/views/VisualFormat.h"
#include "runtime/Call.h"
#include "runtime/List.h"

namespace qw::app {

using platform::Rect;
using platform::VisualFormat;
using runtime::Value;

// When the named faces are not installed, the system fonts of the same size are used instead.
QWTabLayout::QWTabLayout(runtime::Class& cls, Rect frame)
    : platform::View(cls, frame),
      m_btnFont(platform::Font::named("Avenir Next", 14).value_or(platform::Font::system(14))),
      m_btnSelectedFont(platform::Font::named("Avenir Next Bold", 14).value_or(platform::Font::boldSystem(14)))
{
}

std::shared_ptr<QWTabLayout> QWTabLayout::make(Rect frame) { return makeControl<QWTabLayout>("QWTabLayout", frame); }

platform::AttributedString QWTabLayout::attrText(const std::string& text, bool selected) const
{
    return platform::AttributedString(text, {selected ? m_btnSelectedFont : m_btnFont, Palette::TabTitle,
                                             platform::TextAlignment::Center});
}

// The three pushes keep m_tabs, m_tabButtons and m_heights the same length, so one index picks a
// tab's view, button and height in switchToTab.
void QWTabLayout::registerTab(const std::string& title, const std::shared_ptr<platform::View>& view, double height)
{
    m_tabs.push_back(view);
    addTabButton(title);
    m_heights.push_back(height);
}

void QWTabLayout::addTabButton(const std::string& title)
{
    auto button = QWButton::make({0, 0, 20, 20});
    button->setAttributedTitle(attrText(title));
    // The tab layout itself receives switchTab:, with the pressed button as sender.
    button->setTarget(shared_from_this());
    button->setAction("switchTab:");
    // Fitted while it still has its bezel, whose margins give the bold title room.
    button->sizeToFit();
    button->setTranslatesAutoresizingMaskIntoConstraints(false);
    button->setBordered(false);
    button->qwCell()->setOriginalColor(Palette::TabButton);
    button->qwCell()->setHighlightColor(Palette::TabButton);
    m_tabButtons.push_back(button);
    addSubview(button);
    addTabConstraints(button);
}

// Tabs are laid left to right from m_lastTabX, which starts at 40. For example, a first button 60
// wide sits at x 40 and moves the next start to 40 + 60 + 30 = 130. Each tab is 25 high and stands
// 3 below the top.
void QWTabLayout::addTabConstraints(const std::shared_ptr<QWButton>& button)
{
    const double x = m_lastTabX;
    const double w = button->frame().width();
    m_lastTabX = x + w + m_btnRightPadding;
    VisualFormat::Views views{{"tab", button}};
    // The width is pinned at the fitted width, so later title changes do not resize the button or
    // shift the tabs after it.
    addConstraints(VisualFormat::constraints(fmt::format("H:|-(=={})-[tab(=={})]", x, w), 0, {}, views));
    addConstraints(VisualFormat::constraints("V:|-(==3)-[tab(==25)]", 0, {}, views));
}

// Content starts 20 in and 33 down, below the 3 + 25 tab row, and runs to the standard margin at
// the right and bottom.
void QWTabLayout::addContentConstraints(const std::shared_ptr<platform::View>& view)
{
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    VisualFormat::Views views{{"view", view}};
    addConstraints(VisualFormat::constraints("H:|-(==20)-[view]-|", 0, {}, views));
    addConstraints(VisualFormat::constraints("V:|-(==33)-[view]-|", 0, {}, views));
}

// Call this after every tab is registered; views registered later get no content constraints.
void QWTabLayout::initTabs()
{
    for (auto& view : m_tabs)
        addContentConstraints(view);
    // With no layout object set yet, this changes nothing, so setLayout: must come first for the
    // first tab to be shown.
    switchToTab(0);
}

void QWTabLayout::switchToTab(std::int64_t index)
{
    auto layout = m_layout.lock();
    // The layout is held weakly; once it has been freed, every switch is ignored.
    if (index < 0 || static_cast<size_t>(index) >= m_tabs.size() || !layout)
        return;
    for (auto& view : m_tabs)
        view->setHidden(true);
    m_tabs[index]->setHidden(false);
    // All titles go back to the regular font before the chosen one turns bold.
    for (auto& button : m_tabButtons)
        button->setAttributedTitle(attrText(button->title()));
    m_tabButtons[index]->setAttributedTitle(attrText(m_tabButtons[index]->title(), true));
    Value(layout).send("updateHeight:", {Value(m_heights[index])});
}

// A sender that is none of the tab buttons falls through to tab 0.
void QWTabLayout::switchTab(const platform::View* sender)
{
    std::int64_t index = 0;
    for (size_t i = 0; i < m_tabButtons.size(); ++i)
        if (m_tabButtons[i].get() == sender)
            index = static_cast<std::int64_t>(i);
    switchToTab(index);
}

void QWTabLayout::drawRect(platform::Painter& painter, const Rect&)
{
    // Fills everything down to 16 above the bottom edge. Then draws the bar with 4-point corners:
    // it starts 18.5 in and 32.5 above the bottom, is 32 high and 120 narrower than the view, and
    // gets a 1-point outline.
    const double W = bounds().width(), H = bounds().height();
    painter.fillRect({0, 0, W, H - 16}, Palette::TabBackground);
    platform::Path bar = platform::Path::roundedRect({18.5, H - 32.5, W - 120, 32}, 4, 4);
    painter.fillPath(bar, Palette::TabBar);
    bar.setLineWidth(1);
    painter.strokePath(bar, Palette::TabBarOutline);
}

void QWTabLayout::defineClass()
{
    runtime::Class& cls = defineControlClass<QWTabLayout>("QWTabLayout", "NSView");
    using runtime::Call;
    // Each selector below reaches the receiver through this helper.
    auto self = [](const Call& c) -> QWTabLayout& { return c.selfAs<QWTabLayout>(); };
    cls.define("setLayout:", [self](const Call& c) {
        c.expectArguments(1);
        // The argument itself is returned as the message's answer.
        self(c).setLayout(platform::objectFrom(c.arg(0)));
        return c.arg(0);
    });
    // One handler serves both selector spellings. It needs exactly three arguments: a title text,
    // a view object and a height read as a float.
    auto registerTab = [self](const Call& c) {
        c.expectArguments(3);
        self(c).registerTab(platform::textFrom(c.arg(0)), c.arg(1).pointerAs<platform::View>(), c.arg(2).asFloat());
        return Value();
    };
    cls.define("registerTab:", registerTab);
    cls.define("registerTab:view:height:", registerTab);
    cls.define("initTabs", [self](const Call& c) {
        self(c).initTabs();
        return Value();
    });
    cls.define("switchToTab:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).switchToTab(c.arg(0).asInteger());
        return Value();
    });
    cls.define("switchTab:", [self](const Call& c) {
        c.expectArguments(1);
        auto sender = c.arg(0).pointerAs<platform::View>();
        self(c).switchTab(sender.get());
        return Value();
    });
    // tabs and heights answer fresh runtime lists copied from the vectors, so changing those lists
    // does not change the layout.
    cls.define("tabs", [self](const Call& c) {
        Value list = Value::list();
        for (auto& v : self(c).tabs())
            list.asList().push(Value(v));
        return list;
    });
    cls.define("heights", [self](const Call& c) {
        Value list = Value::list();
        for (double h : self(c).heights())
            list.asList().push(Value(h));
        return list;
    });
}

} // namespace qw::app

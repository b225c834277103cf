#pragma once

#include <memory>
#include <string>

#include "runtime/Object.h"

namespace qw::platform {

class Image;
class Menu;
class StatusBar;

// An entry of the desktop's status area: an image and a title beside it, and a menu that
// opens when the user clicks it. What it shows reaches the status bar's host.
class StatusItem : public runtime::Object {
public:
    static constexpr double VariableLength = -1;
    static constexpr double SquareLength = -2;

    explicit StatusItem(double length = VariableLength);
    explicit StatusItem(runtime::Class& cls);
    ~StatusItem() override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    // Shown instead of the image while the menu is open.
    const std::shared_ptr<Image>& alternateImage() const { return m_alternateImage; }
    void setAlternateImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Menu>& menu() const { return m_menu; }
    void setMenu(std::shared_ptr<Menu> menu);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool highlightMode() const { return m_highlightMode; }
    void setHighlightMode(bool on) { m_highlightMode = on; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on);
    double length() const { return m_length; }
    void setLength(double length) { m_length = length; }

private:
    friend class StatusBar;
    void changed();

    std::string m_title;
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_alternateImage;
    std::shared_ptr<Menu> m_menu;
    bool m_enabled = true;
    bool m_highlightMode = false;
    bool m_visible = true;
    double m_length;
    StatusBar* m_bar = nullptr; // the bar that shows it (bars outlive their items' showing)
};

} // namespace qw::platform

#pragma once

#include <memory>
#include <vector>

#include "app/controls/QWButton.h"
#include "app/controls/QWButtonFooter.h"
#include "app/controls/QWDatePicker.h"
#include "app/controls/QWFloatBox.h"
#include "app/controls/QWFooterButton.h"
#include "app/controls/QWList.h"
#include "app/controls/QWNiceTextField.h"
#include "app/controls/QWRatingSelector.h"
#include "app/controls/QWSidebarButton.h"
#include "app/controls/QWTabLayout.h"
#include "platform/views/Window.h"
#include "runtime/Object.h"

// Every drawn control in each of its states, in one window of 1000 × 730: footer bars,
// the rating bar, padded fields, rounded, menu, sidebar, icon and image buttons, the tab
// strip, form rows, the site list, both hint boxes, the date picker open beside its
// button, and every icon. Actions go to `target`, which also stands in for the hint-box
// and tab controllers (it answers completeHides and updateHeight:).
struct ControlsGallery {
    std::shared_ptr<qw::platform::Window> window;
    std::shared_ptr<qw::app::QWButtonFooter> footer;
    std::vector<std::shared_ptr<qw::app::QWFooterButton>> footerButtons;
    std::shared_ptr<qw::app::QWRatingSelector> rating;
    std::shared_ptr<qw::app::QWNiceTextField> field;
    std::shared_ptr<qw::app::QWSidebarButton> sidebar;
    std::shared_ptr<qw::app::QWTabLayout> tabs;
    std::shared_ptr<qw::app::QWList> list;
    std::shared_ptr<qw::app::QWFloatBox> hintRight;
    std::shared_ptr<qw::app::QWFloatBox> hintBottom;
    std::shared_ptr<qw::app::QWDatePicker> picker;

    // Builds the window; the right hint box's page finishes loading on the run loop.
    static ControlsGallery build(const std::shared_ptr<qw::runtime::Object>& target, unsigned styleMask);
    // Shows the states a pointer and presses would give, for the picture.
    void showStates();
};

// A target whose actions by name are counted: the footer's, completeHides, updateHeight:.
std::shared_ptr<qw::runtime::Object> makeGalleryTarget(std::vector<std::string>& actions);

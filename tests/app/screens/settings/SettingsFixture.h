#pragma once

#include <string>
#include <vector>

#include "app/controls/QWTabLayout.h"
#include "app/screens/PlanningFixture.h"
#include "app/screens/settings/SettingsController.h"
#include "app/screens/settings/SettingsLayout.h"
#include "platform/controls/PopUpButton.h"
#include "platform/foundation/UserDefaults.h"

namespace qw::testing {

// The settings screen in the real panel of the planning screens' shell.
class SettingsFixture : public PlanningFixture {
protected:
    void showSettings(runtime::Value options = runtime::Value(false))
    {
        panel().switchPanelView("settings", options);
        layOut();
    }
    app::SettingsController& settings() { return panel().settingsViewController().as<app::SettingsController>(); }
    app::SettingsLayout& settingsLayout() { return *settings().layout(); }
    // A tab's layout by its element id.
    runtime::Value tab(const char* id) { return settingsLayout().get(sym(id)); }
    std::shared_ptr<platform::PopUpButton> popUp(const char* tabId, const char* id)
    {
        return tab(tabId).as<layout::TreeLayout>().get(sym(id)).pointerAs<platform::PopUpButton>();
    }
    // Chooses an item as a person does: opens the list and picks the item.
    void choose(platform::PopUpButton& popup, std::size_t index)
    {
        popup.openList();
        popup.closeList(index);
        loop_.run_until_idle();
    }
    double panelHeight() { return panel().view()->frame().height(); }
    // The setting as the user defaults file holds it now.
    runtime::Value storedSetting(const char* key)
    {
        const runtime::Value archive = platform::UserDefaults(folder_.path() / "config" / "defaults.json").value("op");
        if (!archive.isDictionary())
            return runtime::Value();
        const runtime::Value* found = archive.asDictionary().find(runtime::Value("settings"));
        if (!found || !found->isDictionary())
            return runtime::Value();
        const runtime::Value* value = found->asDictionary().find(runtime::Value(key));
        return value ? *value : runtime::Value();
    }
    // A view's frame in its parent, from the parent's top-left corner.
    static platform::Rect topDown(const platform::View& view)
    {
        const platform::Rect f = view.frame();
        const platform::View* parent = view.superview();
        const double height = parent ? parent->bounds().height() : 0;
        if (parent && parent->isFlipped())
            return f;
        return { f.minX(), height - f.maxY(), f.width(), f.height() };
    }
};

} // namespace qw::testing

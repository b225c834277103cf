/*
 * Holds what the pop-up tabs share: the controller, the label style and the pop-up style, whose
 * re-apply block fills each pop-up from Op once a controller is given.
 */
#include "app/screens/settings/SettingsPopUpLayout.h"

#include <string>

#include "app/Globals.h"
#include "app/day/Op.h"
#include "app/screens/settings/SettingsStyles.h"
#include "lib/layout/StyleCall.h"
#include "platform/classes/PlatformValues.h"
#include "platform/controls/PopUpButton.h"
#include "platform/graphics/Font.h"
#include "runtime/Call.h"

namespace qw::app {

using runtime::Call;
using runtime::Value;

void SettingsPopUpLayout::defineShared(runtime::Class& cls)
{
    auto self = [](const Call& call) -> SettingsPopUpLayout& { return call.selfAs<SettingsPopUpLayout>(); };
    // Answers its argument, so the sender gets back the controller it passed.
    cls.define("setController:", [self](const Call& call) {
        self(call).setController(call.arg(0));
        return call.arg(0);
    });
    cls.define("controller", [self](const Call& call) { return self(call).controller(); });
    cls.define("label_styles", [self](const Call& call) { self(call).label_styles(); return Value(); });
}

void SettingsPopUpLayout::setController(Value controller)
{
    // Stored before reapplyAll, since the re-apply blocks read m_controller when they run.
    m_controller = std::move(controller);
    reapplyAll();
}

void SettingsPopUpLayout::label_styles() { settingsLabelStyle(*this); }

void SettingsPopUpLayout::labelStyle(const char* text, double top)
{
    // A second run finds the text view read-only: the text is inserted once.
    s("insertText", text);
    s.constraints([this, top] { s("top", top); });
    label_styles();
}

void SettingsPopUpLayout::popUpStyle(const char* key, double top, double left, double width, double height)
{
    s.constraints([this, top, left, width, height] {
        s("top", top);
        if (left >= 0)
            s("left", left);
        s("width", width);
        s("height", height);
    });
    s("font", platform::fontValue(platform::Font::system(14)));
    // The block runs on each re-apply and reads target() then; when that is no pop-up or
    // Globals::op() is null, the pop-up is left unfilled.
    s.with("reapply", {}, [this, key] {
        auto popup = target().pointerAs<platform::PopUpButton>();
        if (popup && Globals::op())
            Globals::op()->initDropDown(key, *popup, m_controller.objectPointer());
    });
}

} // namespace qw::app

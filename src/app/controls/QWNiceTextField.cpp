/*
 * A box that holds one text field and passes a list of runtime messages on to it. The constructor
 * makes the field and adds it, and make or the runtime initialiser links it back to the box.
 * updateFieldFrame lays the field out from the current bounds and the two paddings, and it runs
 * before each draw.
 */
#include "app/controls/QWNiceTextField.h"

#include <algorithm>

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "app/controls/QWTextField.h"
#include "platform/classes/PlatformValues.h"
#include "runtime/Call.h"

namespace qw::app {

using runtime::Value;

QWNiceTextField::QWNiceTextField(runtime::Class& cls, platform::Rect frame) : QWBox(cls, frame)
{
    // A placeholder frame; updateFieldFrame replaces it before the first draw.
    m_field = QWTextField::make({10, 10, 10, 10});
    m_field->setBackgroundColor(Palette::FieldBackground);
    addSubview(m_field);
}

std::shared_ptr<QWNiceTextField> QWNiceTextField::make(platform::Rect frame)
{
    auto box = makeControl<QWNiceTextField>("QWNiceTextField", frame);
    // The parent link is set after construction, once make holds the shared box.
    box->field()->setParent(box);
    return box;
}

void QWNiceTextField::updateFieldFrame()
{
    platform::Rect b = bounds();
    // With bounds of 200 by 30 and the default paddings of 10 and -3, the field gets (10, -3, 180,
    // 30); a box 15 wide gives width 0, not -5.
    m_field->setFrame({m_sidePadding, m_vertPadding, std::max(0.0, b.width() - 2 * m_sidePadding), b.height()});
}

void QWNiceTextField::viewWillDraw()
{
    QWBox::viewWillDraw();
    // Runs after the box's own preparation, so each draw uses the current bounds and paddings.
    updateFieldFrame();
}

void QWNiceTextField::defineClass()
{
    runtime::Class& cls = defineControlClass<QWNiceTextField>("QWNiceTextField", "QWBox");
    using runtime::Call;
    auto init = [](const Call& c) {
        auto& box = c.selfAs<QWNiceTextField>();
        // With no argument, the frame is left as it is.
        if (c.args.size() == 1)
            box.setFrame(platform::rectFrom(c.arg(0)));
        box.field()->setParent(box.sharedFromThis());
        return c.self;
    };
    cls.define("initialize", init);
    cls.define("initWithFrame:", init);
    cls.define("field", [](const Call& c) { return Value(c.selfAs<QWNiceTextField>().field()); });
    cls.define("updateFieldFrame", [](const Call& c) {
        c.selfAs<QWNiceTextField>().updateFieldFrame();
        return Value();
    });
    cls.define("side_padding", [](const Call& c) { return Value(c.selfAs<QWNiceTextField>().sidePadding()); });
    cls.define("vert_padding", [](const Call& c) { return Value(c.selfAs<QWNiceTextField>().vertPadding()); });
    cls.define("side_padding=", [](const Call& c) {
        c.expectArguments(1);
        // Setting a padding only stores it; the field moves at the next updateFieldFrame or draw.
        c.selfAs<QWNiceTextField>().setSidePadding(c.arg(0).asFloat());
        return c.arg(0);
    });
    cls.define("vert_padding=", [](const Call& c) {
        c.expectArguments(1);
        c.selfAs<QWNiceTextField>().setVertPadding(c.arg(0).asFloat());
        return c.arg(0);
    });
    // The field's operations, passed on unchanged.
    for (const char* name : {"setDelegate:", "setTarget:", "setAction:", "floatText", "positionFloat:", "setBordered:",
                             "setEditable:", "setTextColor:", "setFont:", "becomeFirstResponder", "stringValue",
                             "setStringValue:"})
        cls.define(name, [name](const Call& c) { return Value(c.selfAs<QWNiceTextField>().field()).send(name, c.args); });
    // Unlike the forwarded names above, this returns its own argument rather than the field's
    // answer.
    cls.define("setFloatText:", [](const Call& c) {
        c.expectArguments(1);
        Value(c.selfAs<QWNiceTextField>().field()).send("setFloatText:", c.args);
        return c.arg(0);
    });
}

} // namespace qw::app

#pragma once

#include <memory>

#include "app/controls/QWBox.h"

namespace qw::app {

class QWTextField;

// The screens' text input: a box holding one text field, laid out inside it with a side
// inset and a vertical offset. The box answers the field's operations by name and passes
// them on, so a layout styles the pair as one element; the box keeps its own fill,
// corners and border.
class QWNiceTextField : public QWBox {
public:
    explicit QWNiceTextField(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWNiceTextField> make(platform::Rect frame = {});
    static void defineClass();

    const std::shared_ptr<QWTextField>& field() const { return m_field; }
    double sidePadding() const { return m_sidePadding; }
    void setSidePadding(double p) { m_sidePadding = p; }
    double vertPadding() const { return m_vertPadding; }
    void setVertPadding(double p) { m_vertPadding = p; }

    // The field takes the bounds, moved to (side, vertical) and narrowed by twice the
    // side inset (never below 0).
    void updateFieldFrame();
    void viewWillDraw() override;

private:
    std::shared_ptr<QWTextField> m_field;
    double m_sidePadding = 10;
    double m_vertPadding = -3;
};

} // namespace qw::app

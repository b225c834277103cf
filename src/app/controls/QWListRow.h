#pragma once

#include <memory>

#include "platform/controls/TableRowView.h"

namespace qw::app {

// A row of the list: the whole row in the selection colour when selected, else in the
// alternate or plain colour.
class QWListRow : public platform::TableRowView {
public:
    explicit QWListRow(runtime::Class& cls, platform::Rect frame = {}) : platform::TableRowView(cls, frame) {}
    static std::shared_ptr<QWListRow> make();
    static void defineClass();

    bool alt() const { return m_alt; }
    void setAlt(bool on);

    void drawRect(platform::Painter& painter, const platform::Rect& dirtyRect) override;
    void drawSelectionInRect(platform::Painter& painter, const platform::Rect& dirtyRect) override;

private:
    bool m_alt = false;
};

} // namespace qw::app

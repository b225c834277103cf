#pragma once

#include <optional>

#include "platform/graphics/Colour.h"
#include "platform/views/View.h"

namespace qw::platform {

// The view of one row of a table view: it holds the row's cell views and draws the
// row's background and, while the row is selected, its selection (a subclass draws its
// own by overriding drawSelectionInRect).
class TableRowView : public View {
public:
    enum HighlightStyle { HighlightNone = -1, HighlightRegular = 0 };

    explicit TableRowView(Rect frame = {});
    explicit TableRowView(runtime::Class& cls, Rect frame = {});

    bool isSelected() const { return m_selected; }
    void setSelected(bool on);
    int selectionHighlightStyle() const { return m_highlightStyle; }
    void setSelectionHighlightStyle(int style);
    // The fill under the row's content; nothing draws none.
    std::optional<Colour> backgroundColor() const { return m_background; }
    void setBackgroundColor(std::optional<Colour> c);

    bool isFlipped() const override { return true; }
    void drawRect(Painter& painter, const Rect& dirtyRect) override;
    virtual void drawBackgroundInRect(Painter& painter, const Rect& dirtyRect);
    virtual void drawSelectionInRect(Painter& painter, const Rect& dirtyRect);

private:
    bool m_selected = false;
    int m_highlightStyle = HighlightRegular;
    std::optional<Colour> m_background;
};

} // namespace qw::platform

#pragma once

#include <memory>

#include "platform/views/View.h"

namespace qw::platform {

// The view a scroll view shows its document through: its bounds origin is the scroll
// position, in the document view's coordinates. It is flipped when the document view is,
// so that position (0, 0) shows a flipped document's top.
class ClipView : public View {
public:
    explicit ClipView(Rect frame = {});
    explicit ClipView(runtime::Class& cls, Rect frame = {});

    std::shared_ptr<View> documentView() const;
    void setDocumentView(const std::shared_ptr<View>& view);
    // The document's frame, and the part of it in view.
    Rect documentRect() const;
    Rect documentVisibleRect() const { return bounds(); }
    // Scrolls so that `point` of the document is the visible rectangle's origin, kept
    // within the document.
    void scrollToPoint(Point point);
    Point constrainScrollPoint(Point point) const;

    bool isFlipped() const override;
    void frameDidChange(const Rect& oldFrame) override;

private:
    std::weak_ptr<View> m_document;
};

} // namespace qw::platform

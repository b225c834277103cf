#pragma once

#include <memory>
#include <string>

#include "platform/graphics/Colour.h"
#include "platform/views/View.h"

namespace qw::platform {

// A box: a rectangle with a fill, rounded corners and a border of its own (for the
// custom type), or a titled group (primary). Subviews are placed in its bounds; a content
// view, when given, fills the box inside its border (and, for a primary box, inside the
// title and the content margins) and follows the box's size.
class Box : public View {
public:
    enum BoxType { Primary = 0, Separator = 2, Custom = 4 };
    enum BorderType { NoBorder = 0, LineBorder = 1, BezelBorder = 2, GrooveBorder = 3 };

    explicit Box(Rect frame = {});
    explicit Box(runtime::Class& cls, Rect frame = {});

    int boxType() const { return m_boxType; }
    void setBoxType(int type);
    // Virtual: a box class of the program may answer its own, and drawing follows it.
    virtual int borderType() const { return m_borderType; }
    void setBorderType(int type);
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);
    Colour fillColor() const { return m_fill; }
    void setFillColor(Colour c);
    Colour borderColor() const { return m_borderColor; }
    void setBorderColor(Colour c);
    Size contentViewMargins() const { return m_margins; }
    void setContentViewMargins(Size s) { m_margins = s; }
    bool isTransparent() const { return m_transparent; }
    void setTransparent(bool on);
    // Whether the box says it fills its whole frame; drawing does not depend on it.
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool on) { m_opaque = on; }

    const std::shared_ptr<View>& contentView() const { return m_contentView; }
    void setContentView(std::shared_ptr<View> view);
    // Where the content view goes, in the box's coordinates.
    Rect contentRect() const;

    void frameDidChange(const Rect& oldFrame) override;
    void drawRect(Painter& painter, const Rect& dirtyRect) override;

private:
    int m_boxType = Primary;
    int m_borderType = LineBorder;
    std::string m_title = "Title";
    double m_borderWidth = 1;
    double m_cornerRadius = 0;
    Colour m_fill = Colour::clear();
    Colour m_borderColor = Colour(0, 0, 0, 0.42);
    Size m_margins{5, 5};
    bool m_transparent = false;
    bool m_opaque = false;
    std::shared_ptr<View> m_contentView;
};

} // namespace qw::platform

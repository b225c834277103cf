#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Colour.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Rect.h"
#include "runtime/Object.h"

namespace qw::platform {

class Image;
class Painter;
class View;

// What a button shows and how it draws: title (plain or attributed), image and its place,
// bezel, background colour, type and state. The button draws through its cell and tells
// it when a press begins and ends (highlight), so a subclass changes a button's look or
// pressed feedback by overriding the drawing steps or highlight.
class ButtonCell : public runtime::Object {
public:
    enum BezelStyle {
        Rounded = 1,
        RegularSquare = 2,
        ShadowlessSquare = 6,
        SmallSquare = 10,
        TexturedRounded = 11,
        RoundRect = 12,
        Recessed = 13,
        Inline = 15,
    };
    enum ButtonType {
        MomentaryLight = 0,
        PushOnPushOff = 1,
        Toggle = 2,
        Switch = 3,
        Radio = 4,
        MomentaryChange = 5,
        OnOff = 6,
        MomentaryPushIn = 7,
    };
    enum ImagePosition { NoImage = 0, ImageOnly = 1, ImageLeft = 2, ImageRight = 3, ImageBelow = 4, ImageAbove = 5, ImageOverlaps = 6 };
    enum State { Off = 0, On = 1, Mixed = -1 };

    ButtonCell();
    explicit ButtonCell(runtime::Class& cls);

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    // The title with its own font, colour and alignment; setTitle drops it.
    const std::optional<AttributedString>& attributedTitle() const { return m_attributedTitle; }
    void setAttributedTitle(AttributedString title);
    // What is drawn: the attributed title, or the plain one in the cell's font, centred.
    AttributedString titleToDraw() const;
    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    int imagePosition() const { return m_imagePosition; }
    void setImagePosition(int position);
    bool isBordered() const { return m_bordered; }
    void setBordered(bool on);
    int bezelStyle() const { return m_bezelStyle; }
    void setBezelStyle(int style);
    int buttonType() const { return m_buttonType; }
    void setButtonType(int type);
    int state() const { return m_state; }
    void setState(int state);
    // The fill behind the content; none draws no fill (the bezel, if any, still shows).
    std::optional<Colour> backgroundColor() const { return m_background; }
    void setBackgroundColor(std::optional<Colour> c);
    const Font& font() const { return m_font; }
    void setFont(Font font);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool isHighlighted() const { return m_highlighted; }

    // The view drawing or tracking the cell: set by its button.
    View* controlView() const { return m_controlView; }
    void setControlView(View* view) { m_controlView = view; }

    // Draws everything in `frame` (the button's bounds): bezel and fill, image, title.
    virtual void drawWithFrame(Painter& painter, const Rect& frame, View& view);
    virtual void drawBezel(Painter& painter, const Rect& frame, View& view);
    virtual void drawImage(Painter& painter, const Image& image, const Rect& frame, View& view);
    // Draws the title centred between the top and the bottom of `frame`; answers where.
    virtual Rect drawTitle(Painter& painter, const AttributedString& title, const Rect& frame, View& view);
    // A press begins (true) or ends (false). Sets the highlighted state and redraws.
    virtual void highlight(bool flag, const Rect& frame, View& view);
    // Where the image and the title go in the button's bounds.
    virtual Rect imageRectForBounds(const Rect& bounds) const;
    virtual Rect titleRectForBounds(const Rect& bounds) const;
    // The size that shows the title and image whole, with the bezel's margins.
    virtual Size cellSize() const;

    // A click ended: the state moves on as the button type says.
    void advanceState();

private:
    void changed();

    std::string m_title = "Button";
    std::optional<AttributedString> m_attributedTitle;
    std::shared_ptr<Image> m_image;
    int m_imagePosition = ImageLeft;
    bool m_bordered = true;
    int m_bezelStyle = Rounded;
    int m_buttonType = MomentaryPushIn;
    int m_state = Off;
    std::optional<Colour> m_background;
    Font m_font = Font::system(13);
    bool m_enabled = true;
    bool m_highlighted = false;
    View* m_controlView = nullptr;
};

} // namespace qw::platform

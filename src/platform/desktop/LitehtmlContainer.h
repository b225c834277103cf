#pragma once

#include <functional>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <litehtml/litehtml.h>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace qw::platform {
class Image;
}

namespace qw::platform::desktop {

// What litehtml asks of its host for one page: fonts and text through Pango (face names
// mapped as the rest of the program maps them), drawing through Cairo (text,
// backgrounds, borders with their radii, list markers, clips), images and imported
// style sheets read from local files, and the viewport. The drawing context litehtml
// passes along is a cairo_t whose y axis points down with the page's origin at its own.
class LitehtmlContainer final : public litehtml::document_container {
public:
    explicit LitehtmlContainer(std::string baseUrl);
    ~LitehtmlContainer();
    LitehtmlContainer(const LitehtmlContainer&) = delete;
    LitehtmlContainer& operator=(const LitehtmlContainer&) = delete;

    void setViewportWidth(int width) { m_viewportWidth = width; }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font, litehtml::web_color color,
                   const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x, bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Face;
    class DrawingScope;
    struct Clip {
        litehtml::position box;
        litehtml::border_radiuses radii;
    };

    // The address `src` names, resolved against `baseurl` or the page's address.
    std::string resolve(const char* src, const char* baseurl) const;
    std::shared_ptr<Image> image(const std::string& url);
    PangoLayout* layoutFor(const Face& face, const char* text);
    // Applies the clips in force to `cr` (inside a save the caller restores).
    void applyClips(cairo_t* cr) const;

    std::string m_baseUrl;
    int m_viewportWidth = 0;
    PangoContext* m_context;
    PangoLayout* m_layout;
    std::vector<std::unique_ptr<Face>> m_faces;
    // Images by address; a failed load keeps nullptr so it is tried and logged once.
    std::map<std::string, std::shared_ptr<Image>> m_images;
    std::vector<Clip> m_clips;
};

} // namespace qw::platform::desktop

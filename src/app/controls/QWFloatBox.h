#pragma once

#include <memory>
#include <string>

#include "app/controls/QWBox.h"
#include "runtime/Value.h"

namespace qw::platform {
class Bundle;
class WebView;
} // namespace qw::platform

namespace qw::app {

class QWFloatPointer;

// A hint box: a card beside a target view, to its right or below it, with a pointer at
// the target, showing an HTML fragment (through a web view and float.css) or a view its
// creator supplies. It stays transparent until its content has been measured; then it
// takes the content's height, tells its controller (completeHides) so that the boxes
// set aside disappear in the same moment, and shows.
class QWFloatBox : public QWBox {
public:
    explicit QWFloatBox(runtime::Class& cls, platform::Rect frame = {});
    static std::shared_ptr<QWFloatBox> make(platform::Rect frame);
    static void defineClass();

    // What initWithFrame: adds to the box's initialisation: the drawing size.
    void initWithFrame(platform::Rect frame);

    const std::string& string() const { return m_string; }
    void setString(std::string s) { m_string = std::move(s); }
    void setParent(const std::shared_ptr<platform::View>& parent) { m_parent = parent; }
    void setController(const std::shared_ptr<runtime::Object>& controller) { m_controller = controller; }
    void setView(const std::shared_ptr<platform::View>& view) { m_contentView = view; }
    const std::string& edge() const { return m_edge; }
    void setEdge(std::string edge) { m_edge = std::move(edge); }
    double inset() const { return m_inset; }
    double contentInset() const { return m_contentInset; }

    void draw();
    void drawShell();
    void drawPointer();
    void drawContentBox();
    // Loads the fragment, behind a link to the bundle's float.css, into the web view.
    void setContent(const std::string& html);
    // The page text setContent: loads for a fragment, linking the bundle's float.css.
    static std::string pageFor(const std::string& html, const platform::Bundle& bundle);
    void show();
    // The web view finished a load: measures the content element and goes on.
    void webViewDidFinishLoad(platform::WebView& webView);
    void contentReady(const runtime::Value& height);
    void setHeight(double h);
    bool positionRelativeTo(const platform::View& target, const std::string& edge, double x, double y);
    void setPosition(double x, double y);
    void updatePointerPosition();
    // Hides or shows the pointer, then the box.
    void setHidden(bool hidden);
    // Takes the box and its pointer out of the view tree.
    void hide();

    int borderType() const override { return NoBorder; }

    const std::shared_ptr<QWBox>& box() const { return m_box; }
    const std::shared_ptr<platform::View>& content() const { return m_content; }
    const std::shared_ptr<QWFloatPointer>& pointer() const { return m_pointer; }

private:
    std::string m_string;
    double m_inset = 3;
    double m_contentInset = 8;
    double m_width = 0;
    double m_height = 0;
    std::shared_ptr<platform::View> m_contentView;
    std::weak_ptr<platform::View> m_parent;
    std::weak_ptr<runtime::Object> m_controller;
    std::string m_edge;
    std::shared_ptr<QWBox> m_box;
    std::shared_ptr<platform::View> m_content;
    std::shared_ptr<QWFloatPointer> m_pointer;
};

} // namespace qw::app

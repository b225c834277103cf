/*
 * Builds a hint card beside a target view. The order of calls is: initWithFrame sets the drawing
 * size; setEdge and optionally setView come next; draw builds the pointer and the inner white box,
 * all fully transparent; setContent loads an HTML fragment; show puts the box, its content and the
 * pointer into the view tree. When the web view finishes loading, the box measures the content's
 * height through JavaScript. contentReady then resizes the card, sends completeHides to the
 * controller and makes everything opaque. positionRelativeTo and setPosition move the card, and
 * setPosition also moves the pointer. The pointer lives in the parent view rather than inside the
 * card, so hiding and removal handle it separately.
 */
#include "app/controls/QWFloatBox.h"

#include <cmath>

#include "app/controls/ControlClass.h"
#include "app/controls/Palette.h"
#include "app/controls/QWFloatPointer.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebView.h"
#include "runtime/Call.h"

namespace qw::app {

using platform::Rect;
using runtime::Value;

namespace {
// Answers the pixel height of the div that pageFor wraps around every fragment.
constexpr const char* MeasuringScript = "document.getElementById('content').scrollHeight;";
} // namespace

QWFloatBox::QWFloatBox(runtime::Class& cls, Rect frame) : QWBox(cls, frame) { initWithFrame(frame); }

std::shared_ptr<QWFloatBox> QWFloatBox::make(Rect frame)
{
    auto box = makeControl<QWFloatBox>("QWFloatBox", frame);
    box->initWithFrame(frame);
    return box;
}

// Clears any view given to setView:, so that call must come after initialisation. m_width and
// m_height keep the first size even after setHeight changes the frame.
void QWFloatBox::initWithFrame(Rect frame)
{
    setFrame(frame);
    m_inset = 3;
    m_contentInset = 8;
    m_width = frame.width();
    m_height = frame.height();
    m_string.clear();
    m_contentView.reset();
}

void QWFloatBox::draw() { drawShell(); }

void QWFloatBox::drawShell()
{
    setCornerRadius(14);
    setFillColor(Palette::HintShell);
    drawPointer();
    drawContentBox();
}

// An edge other than "right" or "bottom" builds no pointer and leaves m_pointer as it was. The
// pointer is only added to the parent by show.
void QWFloatBox::drawPointer()
{
    Rect f = frame();
    if (m_edge == "right")
        m_pointer = QWFloatPointer::make({f.minX() - 25, f.minY(), 100, 65});
    else if (m_edge == "bottom")
        m_pointer = QWFloatPointer::make({f.minX() + f.width() / 2, f.minY() + 25, 65, 100});
    else
        return;
    m_pointer->setEdge(m_edge);
    m_pointer->setAlphaValue(0);
}

// Worked example: a 300 by 200 box gives an inner box {3, 3, 294, 194} and content {8, 8, 274,
// 174}.
void QWFloatBox::drawContentBox()
{
    m_box = QWBox::make({m_inset, m_inset, m_width - 2 * m_inset, m_height - 2 * m_inset});
    setAlphaValue(0);
    m_box->setAlphaValue(0);
    m_box->setCornerRadius(12);
    m_box->setFillColor(Palette::White);
    m_box->setBorderType(LineBorder);
    m_box->setBorderWidth(1);
    m_box->setBorderColor(Palette::HintBorder);
    Rect contentFrame{m_contentInset, m_contentInset, m_width - 2 * m_contentInset - 10,
                      m_height - 2 * m_contentInset - 10};
    // A supplied view needs no measuring, so contentReady runs at once with m_height - 26 (174 in
    // the example). The card therefore becomes visible during draw.
    if (m_contentView) {
        m_content = m_contentView;
        m_content->setFrame(contentFrame);
        contentReady(Value(m_height - 26));
        return;
    }
    // The box becomes the web view's load delegate through shared_from_this, so it must already be
    // owned by a shared_ptr, as make ensures.
    auto web = std::make_shared<platform::WebView>(contentFrame);
    web->setFrameLoadDelegate(shared_from_this());
    m_content = web;
}

std::string QWFloatBox::pageFor(const std::string& html, const platform::Bundle& bundle)
{
    auto css = bundle.pathForResource("float", "css");
    // Without the style sheet the fragment still loads in the content div, so the measuring script
    // still finds it.
    if (!css) {
        platform::Log::write("Hint box: the bundle has no float.css; the page loads without its style sheet");
        return "<div id=\"content\">" + html + "</div>";
    }
    return "<div id=\"content\"><link href=\"" + css->string() + "\" type=\"text/css\" rel=\"stylesheet\">" + html +
           "</div>";
}

void QWFloatBox::setContent(const std::string& html)
{
    // Only web content can load HTML; with a view supplied through setView: the call does nothing.
    auto web = std::dynamic_pointer_cast<platform::WebView>(m_content);
    if (!web)
        return;
    // The bundle URL is the base, so relative links in the fragment resolve inside the bundle.
    web->mainFrame()->loadHTMLString(pageFor(html, platform::Bundle::mainBundle()), platform::Bundle::mainBundle().bundleURL());
}

void QWFloatBox::show()
{
    if (m_box)
        addSubview(m_box);
    if (m_box && m_content)
        m_box->addSubview(m_content);
    // The pointer goes into the parent rather than into the card, so it can reach outside the
    // card's bounds.
    if (auto parent = m_parent.lock(); parent && m_pointer)
        parent->addSubview(m_pointer);
}

void QWFloatBox::webViewDidFinishLoad(platform::WebView& webView)
{
    contentReady(Value(webView.stringByEvaluatingJavaScriptFromString(MeasuringScript)));
}

void QWFloatBox::contentReady(const Value& height)
{
    double whole = 0;
    if (height.isNumber()) {
        // Numbers are truncated, so 172.9 becomes 172.
        whole = std::trunc(height.asFloat());
    } else {
        const std::string text = height.isText() ? height.asText() : std::string();
        // Text must be only digits and at most 9 of them, so stod never sees a sign, a decimal
        // point or an out-of-range value. For example, "172" gives 172, while "172.5" and "" give
        // 0 and a log line.
        bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        if (digits && text.size() < 10)
            whole = std::stod(text);
        else
            platform::Log::write("Hint box: the measured height \"" + text + "\" is not a whole number; taken as 0");
    }
    // The card is 30 taller than the content, for example 172 + 30 = 202.
    setHeight(whole + 30);
    // The controller is told before anything turns opaque, so its hides and this card's appearance
    // happen together.
    if (auto controller = m_controller.lock(); controller && controller->respondsTo("completeHides"))
        Value(controller).send("completeHides");
    setAlphaValue(1);
    if (m_box)
        m_box->setAlphaValue(1);
    if (m_pointer)
        m_pointer->setAlphaValue(1);
}

void QWFloatBox::setHeight(double h)
{
    Rect f = frame();
    // With edge "bottom" the bottom edge stays put. From height 200 to h = 202, the shift is 200 -
    // 202 - 9 = -11 and the new height is 211, so y + 200 is unchanged. With edge "right" the
    // shift is (200 - 11.5 - 202) / 2 = -6.75, which keeps the middle within about a point and a
    // half.
    const double shift = m_edge == "right" ? (f.height() - 11.5 - h) / 2 : f.height() - h - 9;
    if (m_box) {
        Rect b = m_box->frame();
        m_box->setFrame({b.minX(), b.minY(), b.width(), h + 2});
    }
    if (m_content) {
        Rect c = m_content->frame();
        // The content starts one point down and is m_contentInset shorter than the content height.
        m_content->setFrame({c.minX(), 1, c.width(), h - m_contentInset});
    }
    setFrame({f.minX(), f.minY() + shift, f.width(), h + 9});
}

bool QWFloatBox::positionRelativeTo(const platform::View& target, const std::string& edge, double x, double y)
{
    Rect r = target.convertRectToView(target.bounds(), nullptr);
    // A target without area answers false and leaves the card where it was.
    if (r.height() == 0 || r.width() == 0)
        return false;
    Rect f = frame();
    double nx = x, ny = y;
    // For "right", y is not used and the card is centred on the target's middle. For "bottom", x
    // is not used and y is a gap below the target's bottom. Any other edge takes x and y as the
    // position itself.
    if (edge == "right") {
        nx = r.minX() + r.width() + x;
        ny = r.minY() + r.height() / 2 - f.height() / 2;
    } else if (edge == "bottom") {
        nx = r.minX() + r.width() / 2 - f.width() / 2;
        ny = r.minY() - (m_box ? m_box->frame().height() : 0) - y;
    }
    setPosition(nx, ny);
    return true;
}

void QWFloatBox::setPosition(double x, double y)
{
    Rect f = frame();
    f.origin.y = y;
    f.origin.x = x;
    setFrame(f);
    updatePointerPosition();
}

void QWFloatBox::updatePointerPosition()
{
    if (!m_pointer)
        return;
    Rect f = frame();
    if (m_edge == "right") {
        double ph = m_pointer->frame().height();
        // The pointer hangs 25 left of the card, with its middle 18 above the card's middle.
        m_pointer->setFrame({f.minX() - 25, f.minY() + f.height() / 2 - ph / 2 - 18, 100, 65});
    } else if (m_edge == "bottom") {
        // The pointer starts where the inner box ends, 44 left of the card's centre.
        m_pointer->setFrame({f.minX() + f.width() / 2 - 44, f.minY() + (m_box ? m_box->frame().height() : 0), 65, 100});
    }
}

void QWFloatBox::setHidden(bool hidden)
{
    // The pointer is not a subview of the card, so hiding the card alone would leave it visible.
    if (m_pointer)
        m_pointer->setHidden(hidden);
    View::setHidden(hidden);
}

void QWFloatBox::hide()
{
    // A strong reference keeps the card alive through its own removal. The pointer has to be
    // removed separately from the parent view.
    auto keep = sharedFromThis();
    removeFromSuperview();
    if (m_pointer)
        m_pointer->removeFromSuperview();
}

void QWFloatBox::defineClass()
{
    runtime::Class& cls = defineControlClass<QWFloatBox>("QWFloatBox", "QWBox");
    using runtime::Call;
    auto self = [](const Call& c) -> QWFloatBox& { return c.selfAs<QWFloatBox>(); };
    auto init = [self](const Call& c) {
        c.expectArguments(0, 1);
        // Called with no argument, the box is initialised with an empty rect.
        self(c).initWithFrame(c.args.size() == 1 ? platform::rectFrom(c.arg(0)) : Rect{});
        return c.self;
    };
    cls.define("initialize", init);
    cls.define("initWithFrame:", init);
    cls.define("string", [self](const Call& c) { return Value(self(c).string()); });
    auto setString = [self](const Call& c) {
        c.expectArguments(1);
        self(c).setString(platform::textFrom(c.arg(0)));
        return c.arg(0);
    };
    cls.define("string=", setString);
    cls.define("setString:", setString);
    cls.define("setParent:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setParent(c.arg(0).pointerAs<platform::View>());
        return c.arg(0);
    });
    cls.define("setController:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setController(platform::objectFrom(c.arg(0)));
        return c.arg(0);
    });
    cls.define("setView:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setView(c.arg(0).pointerAs<platform::View>());
        return c.arg(0);
    });
    cls.define("edge", [self](const Call& c) { return self(c).edge().empty() ? Value() : Value(self(c).edge()); });
    cls.define("setEdge:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setEdge(platform::textFrom(c.arg(0)));
        return c.arg(0);
    });
    // Each of these members takes no arguments and answers nil to the script.
    const std::pair<const char*, void (QWFloatBox::*)()> commands[] = {
        {"draw", &QWFloatBox::draw},
        {"drawShell", &QWFloatBox::drawShell},
        {"drawPointer", &QWFloatBox::drawPointer},
        {"drawContentBox", &QWFloatBox::drawContentBox},
        {"show", &QWFloatBox::show},
        {"updatePointerPosition", &QWFloatBox::updatePointerPosition},
        {"hide", &QWFloatBox::hide},
    };
    for (auto [name, fn] : commands)
        cls.define(name, [self, fn](const Call& c) {
            (self(c).*fn)();
            return Value();
        });
    // markToHide is accepted but does nothing and answers nil.
    cls.define("markToHide", [](const Call&) { return Value(); });
    cls.define("setContent:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setContent(platform::textFrom(c.arg(0)));
        return Value();
    });
    cls.define("webView:didFinishLoadForFrame:", [self](const Call& c) {
        c.expectArguments(2);
        self(c).webViewDidFinishLoad(c.arg(0).as<platform::WebView>());
        return Value();
    });
    cls.define("contentReady:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).contentReady(c.arg(0));
        return Value();
    });
    cls.define("setHeight:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setHeight(c.arg(0).asFloat());
        return Value();
    });
    cls.define("positionRelativeTo:edge:x:y:", [self](const Call& c) {
        c.expectArguments(4);
        return Value(self(c).positionRelativeTo(c.arg(0).as<platform::View>(), platform::textFrom(c.arg(1)),
                                                c.arg(2).asFloat(), c.arg(3).asFloat()));
    });
    cls.define("setPosition:", [self](const Call& c) {
        c.expectArguments(1, 2);
        platform::Point p = c.args.size() == 2 ? platform::Point{c.arg(0).asFloat(), c.arg(1).asFloat()}
                                               : platform::pointFrom(c.arg(0));
        self(c).setPosition(p.x, p.y);
        return Value();
    });
    cls.define("setHidden:", [self](const Call& c) {
        c.expectArguments(1);
        self(c).setHidden(c.arg(0).truthy());
        return Value();
    });
    cls.define("box", [self](const Call& c) { return self(c).box() ? Value(self(c).box()) : Value(); });
    cls.define("content", [self](const Call& c) { return self(c).content() ? Value(self(c).content()) : Value(); });
    cls.define("pnt", [self](const Call& c) { return self(c).pointer() ? Value(self(c).pointer()) : Value(); });
}

} // namespace qw::app

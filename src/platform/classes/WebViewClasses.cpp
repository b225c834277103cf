/*
 * Exposes the platform's web view, web frame, policy listener and workspace URL opening to the
 * script runtime by defining runtime classes and the selectors each one answers.
 * registerWebViewClasses creates each class under its superclass and hands it to a register
 * function. That function binds selectors to members of the native type through a ClassRegistrar
 * typed on that type, or directly with define where the method works on the raw Call. URL
 * arguments pass through urlText, so a plain text and a URL-like object are both accepted.
 */
#include "platform/classes/ClassRegistrar.h"
#include "platform/classes/ClassRegistrations.h"
#include "platform/classes/PlatformValues.h"
#include "platform/foundation/PlatformClasses.h"
#include "platform/services/UrlOpener.h"
#include "platform/web/WebFrame.h"
#include "platform/web/WebPolicyDecisionListener.h"
#include "platform/web/WebView.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::platform {

using runtime::Call;
using runtime::Class;
using runtime::Value;

namespace {

// A URL argument: a text, or any object that answers `absoluteString`.
std::string urlText(const Value& v)
{
    // Checking respondsTo first lets texts and objects without absoluteString fall through to
    // textFrom; a URL object gives its absoluteString text instead.
    if (v.isObject() && v.asObject().respondsTo("absoluteString"))
        return textFrom(v.asObject().send("absoluteString"));
    return textFrom(v);
}

void registerWebView(Class& cls)
{
    ClassRegistrar<WebView> reg(cls);
    reg.allocator();
    // Only argument 0, the frame rect, is read; the frame and group names are accepted and
    // ignored, and the method answers c.self as an init does.
    cls.define("initWithFrame:frameName:groupName:", [](const Call& c) {
        c.expectArguments(1, 3);
        c.selfAs<WebView>().setFrame(rectFrom(c.arg(0)));
        return c.self;
    });
    reg.action("mainFrame", [](WebView& w, const Call&) { return Value(w.mainFrame()); });
    reg.property("frameLoadDelegate", "setFrameLoadDelegate:", Value(),
                 [](WebView& w) { return objectValue(w.frameLoadDelegate()); },
                 [](WebView& w, const Value& v) { w.setFrameLoadDelegate(objectFrom(v)); });
    reg.property("policyDelegate", "setPolicyDelegate:", Value(), [](WebView& w) { return objectValue(w.policyDelegate()); },
                 [](WebView& w, const Value& v) { w.setPolicyDelegate(objectFrom(v)); });
    reg.action("stringByEvaluatingJavaScriptFromString:", [](WebView& w, const Call& c) {
        c.expectArguments(1);
        return Value(w.stringByEvaluatingJavaScriptFromString(textFrom(c.arg(0))));
    });
    reg.action("isLoading", [](WebView& w, const Call&) { return Value(w.isLoading()); });
    reg.action("mainFrameURL", [](WebView& w, const Call&) { return Value(w.mainFrameURL()); });
}

void registerWebFrame(Class& cls)
{
    ClassRegistrar<WebFrame> reg(cls);
    reg.action("webView", [](WebFrame& f, const Call&) { return objectValue(f.webView()); });
    reg.command("loadHTMLString:baseURL:", [](WebFrame& f, const Call& c) {
        c.expectArguments(2);
        // A nil base URL becomes an empty text rather than being passed through urlText; any other
        // value may be a text or a URL object.
        f.loadHTMLString(textFrom(c.arg(0)), c.arg(1).isNil() ? std::string() : urlText(c.arg(1)));
    });
}

void registerListener(Class& cls)
{
    ClassRegistrar<WebPolicyDecisionListener> reg(cls);
    reg.command("use", [](WebPolicyDecisionListener& l, const Call&) { l.use(); });
    reg.command("ignore", [](WebPolicyDecisionListener& l, const Call&) { l.ignore(); });
}

// The shared workspace opens addresses in the user's default applications. Another part
// of the platform may give the class more operations and its own shared instance.
void registerWorkspaceOpening(Class& cls)
{
    // sharedWorkspace is added only when the class does not already answer it, so a class method
    // defined elsewhere, with its instance, is kept.
    if (!cls.respondsTo("sharedWorkspace")) {
        static std::shared_ptr<runtime::Object> shared;
        cls.defineClassMethod("sharedWorkspace", [&cls](const Call&) {
            // Created on the first call and reused afterward, so every call answers the same
            // object.
            if (!shared)
                shared = cls.newInstance().asObject().shared_from_this();
            return Value(shared);
        });
    }
    // openURL: is added whether or not sharedWorkspace came from here, and answers whatever
    // UrlOpener reports for the text form of the address.
    cls.define("openURL:", [](const Call& c) {
        c.expectArguments(1);
        return Value(UrlOpener::current().open(urlText(c.arg(0))));
    });
}

} // namespace

void registerWebViewClasses()
{
    auto& rt = runtime::Runtime::instance();
    Class& object = rt.classNamed("NSObject");
    // WebView descends from NSView, so it takes view behaviour; the other three classes descend
    // from NSObject.
    registerWebView(rt.defineClass("WebView", &rt.classNamed("NSView")));
    registerWebFrame(rt.defineClass("WebFrame", &object));
    registerListener(rt.defineClass("WebPolicyDecisionListener", &object));
    registerWorkspaceOpening(rt.defineClass("NSWorkspace", &object));
    // The constant's value is the key itself, so a script that reads it gets the same text the web
    // view uses.
    rt.setConstant(WebView::OriginalUrlKey, Value(WebView::OriginalUrlKey));
}

} // namespace qw::platform

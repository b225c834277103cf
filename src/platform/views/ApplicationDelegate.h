/*
 * Base class with empty virtual callbacks, so a delegate overrides only the notifications it
 * needs; Application calls them through tellDelegate.
 */
#pragma once

namespace qw::platform {

class Application;

// What the application tells its delegate.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching(Application&) {}
    virtual void applicationDidFinishLaunching(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationDidResignActive(Application&) {}
    virtual void applicationDidChangeScreenParameters(Application&) {}
};

} // namespace qw::platform

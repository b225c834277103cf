#pragma once

#include <string>
#include <vector>

#include "runtime/Value.h"

namespace qw::platform {

// Registers the view system's classes and their operations by name (part of the
// platform's registration).
void registerViewClasses();
// Registers the standard controls: NSControl, NSTextField, NSText, NSTextView, NSButton
// and NSBox (after the view classes).
void registerControlClasses();
// Registers the scroll view and what it is made of, and the table view: NSClipView,
// NSScroller, NSScrollView, NSTableView, NSTableColumn and NSTableRowView (after the
// controls).
void registerScrollingClasses();
// Registers menus, the status bar and its items, alerts, cursors and images: NSMenu,
// NSMenuItem, NSStatusBar, NSStatusItem, NSAlert, NSCursor and NSImage (after the view
// classes).
void registerMenuClasses();
// Registers WebView, WebFrame, WebPolicyDecisionListener and the shared workspace's
// openURL: (after the view classes).
void registerWebViewClasses();
// Registers CALayer, CAGradientLayer and CGColor, NSColor's CGColor and NSView's layer
// (after the view classes).
void registerLayerClasses();
// Registers NSLayoutConstraint and the views' constraint operations (after the view
// classes), and gives windows their constraint layout pass.
void registerConstraintClasses();
// Registers URL loading: NSURL, NSURLRequest, NSMutableURLRequest, NSError,
// NSHTTPURLResponse's status texts, and the text-encoding, cache, credential and error
// constants.
void registerUrlLoadingClasses();
// Registers NSBundle: the main bundle's resources and information dictionary.
void registerBundleClass();

// Registers the foundation's classes: NSIndexPath, NSSet, NSNotificationCenter and
// NSUserDefaults.
void registerFoundationClasses();

// Every property registered by name on a platform class: its reader, its writer and a
// value the writer accepts.
struct PropertyDescriptor {
    std::string className;
    std::string getter;
    std::string setter;
    runtime::Value sample;
};
const std::vector<PropertyDescriptor>& registeredProperties();
// A small picture as an NSImage, the sample of image properties.
runtime::Value sampleImage();
void addRegisteredProperty(PropertyDescriptor property);

} // namespace qw::platform

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/layout/StyleCall.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace qw::layout {

using runtime::Value;
using Arguments = std::vector<Value>;

// The root of every layout: the tree layouts that build screens and the layout delegates
// that give one kind of element its style vocabulary (frame helpers for views, the
// constraint language for constraint targets).
//
// The current target is the element that style calls act on; `context` makes an element
// the current target while a block runs and opens it with the element's layout delegate,
// which is made once per element and kept in its metadata. A layout delegate is linked
// (weakly) to the layout it works for and sees that layout's target, contexts and
// deferred blocks. Deferred blocks wait until the element tree exists: the outermost
// context (or the build) runs them when it ends.
//
// Style calls (`s("title", "Done")`) go by name: an operation the layout defines answers,
// anything else is resolved by `apply`: first the current target's layout delegate, then
// the target's own operations and setters in their name forms.
//
// Every context restores the previous target, delegate, parent and duty to run the
// deferred blocks on the way out, also when its block throws; the error still reaches the
// caller.
class BaseLayout : public runtime::Object {
public:
    // Options: `root` presets the root element of a tree layout.
    explicit BaseLayout(runtime::Class& cls, Value options = Value());
    ~BaseLayout() override;
    static runtime::Class& classObject();
    // `initialize` of `new` by name: reads the options.
    void initializeOptions(const Value& options);

    // Style calls by name, with typed helpers (see StyleCall).
    StyleCall s {*this};

    // The parent layout: the layout a delegate works for, or the layout itself. Using a
    // delegate whose layout is gone raises RuntimeError.
    void setParentLayout(const std::shared_ptr<BaseLayout>& layout);
    std::shared_ptr<BaseLayout> parentLayout();
    bool isParentLayout() const;
    std::shared_ptr<BaseLayout> sharedLayout();

    bool hasContext();
    // The current target; on a tree layout still to make its root, the default root.
    // Trellis::NoContextError outside any context.
    Value target();
    // The wrapper (Trellis::Parent) of the element that enclosed the current target when
    // the innermost context opened.
    Value parent() const { return m_parent; }
    Value layoutDelegate() const { return m_layoutDelegate; }
    runtime::Symbol layoutState() const { return m_layoutState; }

    // Runs the block with the element (or the view of an element id) as current target;
    // without a block answers the element unchanged.
    Value context(Value element, const Value& block);
    // Queues the block with its context element (default: the current target) on the
    // parent layout; answers that layout.
    std::shared_ptr<BaseLayout> deferred(Value element, Value block);
    BaseLayout& addDeferredBlock(Value element, Value block);
    std::vector<std::pair<Value, Value>>& deferredBlocks();
    bool hasDeferredQueue() const { return m_deferredBlocks.has_value(); }
    // Runs the queue (first queued, first run), again while blocks were queued meanwhile.
    void runDeferred(const Value& top);

    // The resolution of a style call that the layout does not define.
    Value apply(std::string_view name, const Arguments& args, const Value& block = Value());
    Value applyWithContext(std::string_view name, const Arguments& args, const Value& block);
    Value applyWithTarget(std::string_view name, const Arguments& args, const Value& block = Value());
    // The guarded operation of the fixed compatibility names: resolves through `apply`,
    // or straight against the target while the same name is being resolved for it.
    Value guardedCall(std::string_view name, const Arguments& args, const Value& block);

    // The two name forms of a call: the selector form with its arguments (nothing when
    // the call has none), and the plain form.
    using Form = std::pair<std::optional<std::string>, Arguments>;
    static Form selectorVersion(std::string_view name, const Arguments& args);
    static std::pair<std::string, Arguments> plainVersion(std::string_view name, const Arguments& args);
    // The names that get a guarded operation on every layout, in order of definition.
    static const std::vector<std::string>& guardedNames();

    // The delegate class registry, shared by every layout class.
    static void registerTargets(runtime::Class& layoutClass, runtime::Class& elementClass);
    // The element class a layout class (or its nearest registering ancestor) targets.
    static runtime::Class* targetsOf(const runtime::Class& layoutClass);
    static runtime::Class* memoize(runtime::Class& elementClass);
    // A new delegate for elements of the class, or nil.
    static Value layoutFor(runtime::Class& elementClass);
    // The one registry of every layout class: each element class with the layout delegate
    // class registered for it.
    static std::vector<std::pair<runtime::Class*, runtime::Class*>> targetKlasses();


protected:
    // The by-name registration reaches the protected readers.
    friend struct RegistrationAccess;

    // What `target` makes when no context is open; a layout that makes no roots raises.
    virtual Value createDefaultRootContext();
    // Whether a tree layout's `layout` runs and has not made its root yet.
    virtual bool assigningRoot() const { return false; }
    // Looks an element id up (tree layouts).
    virtual Value getView(const Value& id);

    const Value& presetRoot() const { return m_presetRoot; }
    void clearPresetRoot() { m_presetRoot = Value(); }
    const Value& ownContext() const { return m_context; }
    void setOwnContext(Value context) { m_context = std::move(context); }
    std::optional<bool>& shouldRunDeferred() { return m_shouldRunDeferred; }
    void setLayoutState(runtime::Symbol state) { m_layoutState = state; }
    // Drops the blocks queued after the queue had `size` entries (a failed build's).
    void truncateDeferred(std::size_t size);

private:
    class ContextScope;

    std::weak_ptr<BaseLayout> m_layout;
    bool m_linked = false;
    Value m_layoutDelegate;
    runtime::Symbol m_layoutState;
    Value m_presetRoot;
    Value m_context;
    Value m_parent;
    std::optional<bool> m_shouldRunDeferred;
    std::optional<std::vector<std::pair<Value, Value>>> m_deferredBlocks;
};

// Whether an object answers a name: the name itself, the name with one colon appended,
// or for an assignment name ("title=") the platform setter (setTitle:). Answers the name
// to send.
std::optional<runtime::Symbol> answeringName(const Value& object, std::string_view name);
// Calls the name on the object as answeringName finds it (the name itself when nothing
// answers, so that the object's own missing-operation error names it).
Value callByName(const Value& object, std::string_view name, const Arguments& args, const Value& block = Value());

} // namespace qw::layout

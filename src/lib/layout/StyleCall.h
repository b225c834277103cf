#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/Value.h"

namespace qw::layout {

class BaseLayout;

// The style calls of a layout's style code, by name, as the layouts write them:
// `s("editable", false)`, `s("font", font)`, `s.constraints([&] { s("top", 29); })`.
// A call reaches the layout's own operation of that name when it has one (`get`,
// `constraints`, a guarded name such as `frame`), and otherwise the resolution of
// BaseLayout::apply. The typed helpers only build the call; none bypasses the resolution.
class StyleCall {
public:
    explicit StyleCall(BaseLayout& layout) : m_layout(layout) { }
    StyleCall(const StyleCall&) = delete;
    StyleCall& operator=(const StyleCall&) = delete;

    template <typename... A>
    runtime::Value operator()(std::string_view name, A&&... args)
    {
        return call(name, std::vector<runtime::Value> {runtime::Value(std::forward<A>(args))...});
    }
    runtime::Value call(std::string_view name, std::vector<runtime::Value> args, const runtime::Value& block = runtime::Value());
    // A call with a block (a context on what the call answers, or the delegate's block).
    runtime::Value with(std::string_view name, std::vector<runtime::Value> args, std::function<void()> block);

    // A constraints block for the current target, or for a view or element id.
    runtime::Value constraints(std::function<void()> block);
    runtime::Value constraints(runtime::Value viewOrId, std::function<void()> block);

    // A block of the object model that runs `fn`.
    static runtime::Value block(std::function<void()> fn);

private:
    BaseLayout& m_layout;
};

} // namespace qw::layout

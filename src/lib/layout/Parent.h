#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Rect.h"
#include "runtime/Object.h"
#include "runtime/Symbol.h"

namespace qw::layout {

// A read-only, nil-safe look at the element that encloses the one being styled. The
// readers read the element's frame at the moment of the call; an element that is nil or
// has no frame gives nothing from every reader. The centre is the middle of the
// element's own area (half its width and height), not the middle of its frame.
class Parent : public runtime::Object {
public:
    static std::shared_ptr<Parent> make(runtime::Value element);
    Parent(runtime::Class& cls, runtime::Value element);
    static runtime::Class& classObject();

    // `initialize` of `new` by name.
    void initialize(runtime::Value element) { m_element = std::move(element); }
    const runtime::Value& element() const { return m_element; }
    std::optional<platform::Rect> frame() const;
    std::optional<platform::Point> origin() const;
    std::optional<platform::Size> size() const;
    std::optional<double> x() const;
    std::optional<double> y() const;
    std::optional<double> width() const;
    std::optional<double> height() const;
    std::optional<double> centerX() const;
    std::optional<double> centerY() const;
    std::optional<platform::Point> center() const;
    // The value reached from the element by asking each name of the chain in turn (frame,
    // origin, x); nil as soon as one is not answered. A rectangle answers origin and size,
    // a point x and y, a size width and height.
    runtime::Value tryChain(const std::vector<runtime::Symbol>& names) const;

private:
    runtime::Value m_element;
};

} // namespace qw::layout

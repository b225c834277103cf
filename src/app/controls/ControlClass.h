#pragma once

#include <memory>

#include "platform/classes/ClassRegistrar.h"
#include "platform/graphics/Rect.h"
#include "runtime/Class.h"
#include "runtime/Runtime.h"

namespace qw::app {

// Defines a control class of the program under its QW name, below its platform parent,
// so that `alloc`, `new` and the layouts make a T of it.
template<typename T>
runtime::Class& defineControlClass(const char* name, const char* parent)
{
    auto& rt = runtime::Runtime::instance();
    runtime::Class& cls = rt.defineClass(name, &rt.classNamed(parent));
    platform::ClassRegistrar<T>(cls).allocator();
    return cls;
}

// A T of the registered class `name`, with the frame given.
template<typename T>
std::shared_ptr<T> makeControl(const char* name, platform::Rect frame = {})
{
    auto control = std::make_shared<T>(runtime::Runtime::instance().classNamed(name));
    control->setFrame(frame);
    return control;
}

} // namespace qw::app

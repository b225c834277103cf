#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/layout/Layout.h"
#include "lib/layout/Registration.h"
#include <gtest/gtest.h>

#include "platform/foundation/PlatformClasses.h"
#include "platform/views/View.h"
#include "runtime/Call.h"
#include "runtime/Class.h"
#include "runtime/Exception.h"
#include "runtime/Runtime.h"

namespace qw::layout::test {

inline Value sym(const char* name) { return Value::symbol(name); }

// A layout class made for a test: below Trellis::Layout (or another layout class), with
// its `layout` and style methods given as functions of the layout. A name makes it a
// named class (for texts that show the class name); without one it is anonymous.
class TestLayoutClass {
public:
    explicit TestLayoutClass(const std::string& name = std::string(), runtime::Class* superclass = nullptr)
        : m_cls(define(name, superclass))
    {
    }

    runtime::Class& cls() const { return m_cls; }

    TestLayoutClass& layout(std::function<void(Layout&)> fn)
    {
        m_cls.define("layout", [fn](const runtime::Call& call) {
            fn(call.selfAs<Layout>());
            return Value();
        });
        return *this;
    }

    TestLayoutClass& style(const std::string& id, std::function<void(Layout&)> fn)
    {
        m_cls.define(id + "_style", [fn](const runtime::Call& call) {
            fn(call.selfAs<Layout>());
            return Value();
        });
        return *this;
    }

    std::shared_ptr<Layout> make(Value options = Value()) const
    {
        Value made = options.isNil() ? m_cls.newInstance() : m_cls.newInstance({options});
        return made.pointerAs<Layout>();
    }

private:
    static runtime::Class& define(const std::string& name, runtime::Class* superclass)
    {
        registerLibrary();
        runtime::Class& super = superclass ? *superclass : Layout::classObject();
        auto& rt = runtime::Runtime::instance();
        return name.empty() ? rt.anonymousClass(&super) : rt.defineClass(name, &super);
    }

    runtime::Class& m_cls;
};

// A block of the object model running fn.
inline Value block(std::function<void()> fn) { return StyleCall::block(std::move(fn)); }

inline std::shared_ptr<platform::View> viewOf(const Value& value) { return value.pointerAs<platform::View>(); }

// The message of the error that fn raises, which must be of the named class.
inline std::string messageOf(const std::function<void()>& fn, const char* errorClass)
{
    try {
        fn();
    } catch (const runtime::Exception& e) {
        EXPECT_TRUE(e.isA(errorClass)) << e.errorClass().name() << ": " << e.message();
        return e.message();
    }
    ADD_FAILURE() << "nothing raised";
    return {};
}

inline Value nsview() { return platform::platformClass("NSView").self(); }

} // namespace qw::layout::test

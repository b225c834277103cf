#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace qw::runtime {

class Class;

// The root of the object model's errors, thrown as C++ exceptions. Each error has its
// exact message and its class in the object model; the C++ types mirror the classes, so
// `catch (const StandardError&)` is the language's plain handler and does not catch an
// Exception that is not a StandardError. Errors of classes defined at run time are
// raised with `raise`, which throws the C++ type of the nearest built-in class above.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Exception(classObject(), std::move(message)) { }
    Exception(Class& errorClass, std::string message) : class_(&errorClass), message_(std::move(message)) { }

    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& message() const { return message_; }
    Class& errorClass() const { return *class_; }
    // Whether the error is of the class or one of its subclasses (`rescue` by class).
    bool isA(const Class& c) const;
    bool isA(std::string_view qualifiedClassName) const;

    // Raises an error of any subclass of Exception with a message.
    [[noreturn]] static void raise(Class& errorClass, std::string message);

    static Class& classObject();

private:
    Class* class_;
    std::string message_;
};

}

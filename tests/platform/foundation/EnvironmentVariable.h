/*
 * Sets a variable on construction and restores the earlier value, or its absence, on destruction.
 * Nested instances therefore have to end in reverse order, and copying is deleted so each saved
 * value is restored once.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets (or, with nullopt, unsets) an environment variable for the scope of a test.
class EnvironmentVariable {
public:
    // Only the name pointer is kept, so the string it points to must outlive this object.
    EnvironmentVariable(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvironmentVariable()
    {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

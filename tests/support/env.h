#pragma once
// An environment variable set or unset for a scope, for a suite that points one of our programs'
// folders (the runtime folder, the temporary one) at a folder of its own.
#include <cstdlib>
#include <optional>
#include <string>

namespace vumi_test {

// `name` set to `value` (unset where it is null) for the life of the object, as it was afterwards.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvVar() {
        if (saved_) {
            setenv(name_, saved_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace vumi_test

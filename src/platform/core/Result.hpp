#pragma once
// The outcome of an operation that can fail on data: a value, or the reason it could not be
// had (one line, fit for a log and for an author).

#include <optional>
#include <string>
#include <utility>

namespace llyfr {

template <class T>
class Result {
public:
    Result(T value) : _value(std::move(value)) {}
    static Result failure(std::string reason) {
        Result r;
        r._error = std::move(reason);
        return r;
    }
    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *_value; }
    const T& value() const { return *_value; }
    T& operator*() { return *_value; }
    const T& operator*() const { return *_value; }
    T* operator->() { return &*_value; }
    const T* operator->() const { return &*_value; }
    // Empty when ok.
    const std::string& error() const { return _error; }

private:
    Result() = default;
    std::optional<T> _value;
    std::string _error;
};

// For operations with no value.
struct Done {};

}  // namespace llyfr

#pragma once
// The outcome of an operation that can fail on data: a value, or the reason it could not be
// had. The reason is one line fit for a log and for an author, or, where callers need its
// parts (a parser's line and message), a small struct `E` of its own.
//
// Reading the value of a failure is a programmer's mistake: check ok() first.

#include <optional>
#include <string>
#include <utility>

#include "platform/core/Assert.hpp"

namespace llyfr {

template <class T, class E = std::string>
class Result {
public:
    Result(T value) : _value(std::move(value)) {}  // NOLINT: implicit on purpose
    static Result failure(E reason) {
        Result r;
        r._error = std::move(reason);
        return r;
    }
    bool ok() const { return _value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() {
        LLYFR_ASSERT(ok(), "Result: check ok() before reading the value");
        return _value.value();
    }
    const T& value() const {
        LLYFR_ASSERT(ok(), "Result: check ok() before reading the value");
        return _value.value();
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    // The value, or `fallback` for a failure.
    T value_or(T fallback) const& { return ok() ? *_value : std::move(fallback); }
    T value_or(T fallback) && { return ok() ? std::move(*_value) : std::move(fallback); }
    // Empty (default) when ok.
    const E& error() const { return _error; }

private:
    Result() = default;
    std::optional<T> _value;
    E _error{};
};

// For operations with no value.
struct Done {};

}  // namespace llyfr

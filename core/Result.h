#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace zevo {

// An error the user must see: the message names the file, quotes the bad text or says which expert.
struct Error {
    std::string message;
};

// A value or the error that prevented it. Errors travel as values between the layers.
template <typename T> class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Error error) : v_(std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; asking an error for one is a programming error, not something to catch.
    T& value() & { return *Get(); }
    const T& value() const& { return *Get(); }
    T&& value() && { return std::move(*Get()); }
    T* operator->() { return Get(); }
    const T* operator->() const { return Get(); }
    // The error; on success an error with an empty message.
    const Error& error() const { return ok() ? NoError() : std::get<1>(v_); }

private:
    T* Get() {
        assert(ok() && "Result::value() of an error");
        return std::get_if<0>(&v_);
    }
    const T* Get() const {
        assert(ok() && "Result::value() of an error");
        return std::get_if<0>(&v_);
    }
    static const Error& NoError() {
        static const Error none;
        return none;
    }

    std::variant<T, Error> v_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    // The error; on success an error with an empty message.
    const Error& error() const {
        static const Error none;
        return error_ ? *error_ : none;
    }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

} // namespace zevo

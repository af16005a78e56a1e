#pragma once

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

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &std::get<0>(v_); }
    const T* operator->() const { return &std::get<0>(v_); }
    // The error; on success an error with an empty message.
    const Error& error() const { return ok() ? NoError() : std::get<1>(v_); }

private:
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

#pragma once
// Errors as values at module edges: Result<T> holds a value or an Error.

#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zv {

enum class ErrorKind {
    Io,           // a file or stream operation failed
    Os,           // a system call failed; os_code holds its code
    Parse,        // input did not have the expected form
    InvalidInput, // a caller handed a value outside the contract
    NotFound,
    Unsupported,
    Internal,
};

struct Error {
    ErrorKind kind = ErrorKind::Internal;
    int os_code = 0; // errno / GetLastError value, 0 when none
    std::string message;

    static Error from_literal(ErrorKind kind, std::string_view message) { return Error{kind, 0, std::string(message)}; }
    // An OS error with its message text; display() adds " (os error N)".
    static Error from_os(int code, std::string_view message) { return Error{ErrorKind::Os, code, std::string(message)}; }
    static Error from_errno(int code);

    // The readable text: the message, and for OS errors " (os error N)" after it.
    std::string display() const;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_value(std::move(value)) {}
    Result(Error error) : m_value(std::move(error)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_value); }
    const T& value() const& { return std::get<0>(m_value); }
    T&& value() && { return std::get<0>(std::move(m_value)); }
    const Error& error() const { return std::get<1>(m_value); }

    T value_or(T fallback) const& { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Error> m_value;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return m_error; }

private:
    Error m_error;
    bool m_failed = false;
};

} // namespace zv

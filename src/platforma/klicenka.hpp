#pragma once
// The system credential store: entries named by a service and a user, each
// holding one secret text. Linux keeps them in the Secret Service (default
// collection, attributes `service` and `username`); Windows in a generic
// credential of the current user named "<user>.<service>".

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zv {

enum class CredentialErrorKind {
    StoreFailed,  // the store answered with a failure
    NoAccess,     // the store could not be reached or opened
    NoEntry,
    BadEncoding,  // the stored secret is not UTF-8 text
    TooLong,
    Invalid,
    Ambiguous,    // more than one credential matches the entry
};

struct CredentialError {
    CredentialErrorKind kind = CredentialErrorKind::StoreFailed;
    // The readable text users get to see; never holds the secret.
    std::string description;

    static CredentialError store_failed(std::string_view platform)
    {
        return {CredentialErrorKind::StoreFailed, "Platform secure storage failure: " + std::string(platform)};
    }
    static CredentialError no_access(std::string_view platform)
    {
        return {CredentialErrorKind::NoAccess, "Couldn't access platform secure storage: " + std::string(platform)};
    }
    static CredentialError no_entry() { return {CredentialErrorKind::NoEntry, "No matching entry found in secure storage"}; }
    static CredentialError bad_encoding() { return {CredentialErrorKind::BadEncoding, "Data is not UTF-8 encoded"}; }
    static CredentialError too_long(std::string_view attribute, std::size_t limit)
    {
        return {CredentialErrorKind::TooLong,
            "Attribute '" + std::string(attribute) + "' is longer than platform limit of " + std::to_string(limit) + " chars"};
    }
    static CredentialError invalid(std::string_view attribute, std::string_view reason)
    {
        return {CredentialErrorKind::Invalid, "Attribute " + std::string(attribute) + " is invalid: " + std::string(reason)};
    }
    static CredentialError ambiguous(std::size_t count, std::string_view list)
    {
        return {CredentialErrorKind::Ambiguous,
            "Entry is matched by " + std::to_string(count) + " credentials: " + std::string(list)};
    }
};

// What every store refuses before it looks for an entry: an empty service or user.
inline std::optional<CredentialError> entry_names_error(std::string_view service, std::string_view user)
{
    if (service.empty())
        return CredentialError::invalid("service", "empty");
    if (user.empty())
        return CredentialError::invalid("user", "empty");
    return std::nullopt;
}

// A value or a CredentialError.
template <typename T>
class [[nodiscard]] CredentialResult {
public:
    CredentialResult(T value) : m_value(std::move(value)) {}
    CredentialResult(CredentialError error) : m_value(std::move(error)) {}

    bool ok() const { return m_value.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(m_value); }
    T&& value() && { return std::get<0>(std::move(m_value)); }
    const CredentialError& error() const { return std::get<1>(m_value); }
    CredentialError&& take_error() { return std::get<1>(std::move(m_value)); }

private:
    std::variant<T, CredentialError> m_value;
};

template <>
class [[nodiscard]] CredentialResult<void> {
public:
    CredentialResult() = default;
    CredentialResult(CredentialError error) : m_error(std::move(error)), m_failed(true) {}

    bool ok() const { return !m_failed; }
    explicit operator bool() const { return ok(); }
    const CredentialError& error() const { return m_error; }
    CredentialError&& take_error() { return std::move(m_error); }

private:
    CredentialError m_error;
    bool m_failed = false;
};

class CredentialEntry {
public:
    virtual ~CredentialEntry() = default;
    // Creates the credential or replaces its secret.
    virtual CredentialResult<void> set_password(std::string_view password) = 0;
    virtual CredentialResult<std::string> get_password() = 0;
    virtual CredentialResult<void> delete_credential() = 0;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual CredentialResult<std::unique_ptr<CredentialEntry>> entry(std::string_view service, std::string_view user) = 0;
};

// The user's default store of this system. Creating it touches nothing yet.
std::unique_ptr<CredentialStore> platform_credential_store();

} // namespace zv

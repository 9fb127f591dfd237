/*
 * Keeps secrets in one map and hands out entries that hold only a key and a reference back to the
 * store. Making an entry looks up no secret, so it works for a pair with nothing stored; the
 * absence shows when the entry is read or deleted. Two entries for one pair share the same secret.
 * The errors are read at each call, so a test can set or clear operation_error after an entry was
 * made.
 */
#pragma once
// An in-memory credential store with failures on demand, for tests.

#include "platforma/klicenka.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace zv::test {

class FakeCredentialStore : public CredentialStore {
public:
    using Key = std::pair<std::string, std::string>; // service, user

    std::map<Key, std::string> secrets;
    // When set, creating an entry fails with it.
    std::optional<CredentialError> entry_error;
    // When set, every operation of an entry fails with it.
    std::optional<CredentialError> operation_error;

    CredentialResult<std::unique_ptr<CredentialEntry>> entry(std::string_view service, std::string_view user) override
    {
        if (entry_error)
            return *entry_error;
        return std::unique_ptr<CredentialEntry>(new Entry(*this, Key(service, user)));
    }

private:
    class Entry : public CredentialEntry {
    public:
        Entry(FakeCredentialStore& store, Key key) : m_store(store), m_key(std::move(key)) {}

        CredentialResult<void> set_password(std::string_view password) override
        {
            if (m_store.operation_error)
                return *m_store.operation_error;
            // Creates the secret or replaces the one already there.
            m_store.secrets[m_key] = std::string(password);
            return {};
        }
        CredentialResult<std::string> get_password() override
        {
            if (m_store.operation_error)
                return *m_store.operation_error;
            auto it = m_store.secrets.find(m_key);
            if (it == m_store.secrets.end())
                return CredentialError::no_entry();
            return it->second;
        }
        CredentialResult<void> delete_credential() override
        {
            if (m_store.operation_error)
                return *m_store.operation_error;
            // A zero count means the key wasn't stored, so a second delete in a row gives
            // no_entry.
            if (m_store.secrets.erase(m_key) == 0)
                return CredentialError::no_entry();
            return {};
        }

    private:
        // A plain reference: the store must outlive the entries it gave out.
        FakeCredentialStore& m_store;
        Key m_key;
    };
};

} // namespace zv::test

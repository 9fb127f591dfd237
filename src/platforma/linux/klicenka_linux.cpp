// The Secret Service through libsecret. Entries live in the default
// collection and are found by their `service` and `username` attributes alone,
// so an entry written by another tool with the same two attributes is the same
// entry.

#include "platforma/klicenka.hpp"

#include <libsecret/secret.h>

#include <cstring>
#include <string>
#include <vector>

namespace zv {

namespace {

// Shared by the search and the store call. The static storage keeps the returned pointer valid
// until the program ends, so callers must not free it.
const SecretSchema* token_schema()
{
    // Without SECRET_SCHEMA_DONT_MATCH_NAME libsecret would also compare the schema name, and
    // entries written under another schema would not be found. The null name ends the attribute
    // list.
    static const SecretSchema schema = {
        "cz.brindlemoor.app",
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"username", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// Frees the error when the scope ends. GLib expects the pointer passed as an out argument to be
// null beforehand, so use a fresh one for each call that may fail.
struct GErrorPtr {
    GError* e = nullptr;
    ~GErrorPtr()
    {
        if (e)
            g_error_free(e);
    }
    GError** out() { return &e; }
    // The fixed text covers a call that failed without setting an error.
    std::string message() const { return e && e->message ? e->message : "unknown error"; }
};

// Takes over one reference without adding its own and drops it at the end of the scope. Copying is
// deleted because two owners would drop the same reference twice.
template <typename T>
struct GObjectPtr {
    T* p = nullptr;
    explicit GObjectPtr(T* v = nullptr) : p(v) {}
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    ~GObjectPtr()
    {
        if (p)
            g_object_unref(p);
    }
};

// Owns the list nodes and one reference to each item. GLib treats a null list as an empty one, so
// size() and the destructor work on it too.
struct ItemList {
    GList* list = nullptr;
    ~ItemList() { g_list_free_full(list, g_object_unref); }
    std::size_t size() const { return g_list_length(list); }
    // Call it with at least one item in the list; on an empty list it would read through null.
    SecretItem* first() const { return static_cast<SecretItem*>(list->data); }
};

// The table is made without destroy functions, so it borrows its keys and values: the strings put
// in must outlive it.
struct Attributes {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    ~Attributes() { g_hash_table_unref(table); }
};

// Owns one reference to a secret value; null stands for a secret that has not been loaded.
struct SecretValuePtr {
    SecretValue* v = nullptr;
    ~SecretValuePtr()
    {
        if (v)
            secret_value_unref(v);
    }
};

// Failures that mean the service is not there for us, as opposed to a
// service that answered with an error.
bool is_unreachable(const GError* e)
{
    // Error codes have a meaning within their own domain only, so the domain is compared first. A
    // D-Bus code not listed here counts as an answer from the service.
    if (e->domain == G_DBUS_ERROR) {
        switch (e->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_ACCESS_DENIED:
            return true;
        default:
            return false;
        }
    }
    // Among libsecret's own errors, a locked item counts as no access and the others as store
    // failures.
    if (e->domain == SECRET_ERROR)
        return e->code == SECRET_ERROR_IS_LOCKED;
    return e->domain == G_IO_ERROR;
}

// Chooses between no_access and store_failed. An empty error ends up as store_failed with the
// fallback message.
CredentialError from_gerror(const GErrorPtr& err)
{
    if (err.e && is_unreachable(err.e))
        return CredentialError::no_access(err.message());
    return CredentialError::store_failed(err.message());
}

// Checks the pieces between NUL bytes one by one. For "a\0b", length 3, the first piece is "a" and
// moves at to 2, the second is "b" and moves it to 3. Empty input is valid.
bool is_utf8(const char* data, std::size_t len)
{
    // g_utf8_validate refuses NUL bytes, which are valid UTF-8.
    std::size_t at = 0;
    while (at < len) {
        const char* nul = static_cast<const char*>(std::memchr(data + at, '\0', len - at));
        std::size_t piece = nul ? static_cast<std::size_t>(nul - (data + at)) : len - at;
        if (!g_utf8_validate_len(data + at, piece, nullptr))
            return false;
        // Stepping over the NUL as well keeps the loop moving when the piece is empty, as with a
        // leading NUL or two in a row.
        at += piece + (nul ? 1 : 0);
    }
    return true;
}

// Holds just the two names. Each operation connects and searches anew, so it sees the store as it
// is at that moment, and it goes on only when the search leaves no doubt about which item is
// meant.
class SecretServiceEntry : public CredentialEntry {
public:
    SecretServiceEntry(std::string service, std::string user) : m_service(std::move(service)), m_user(std::move(user)) {}

    // No match creates an item, one match is updated in place, and several are refused, since
    // overwriting one of them would be a guess.
    CredentialResult<void> set_password(std::string_view password) override
    {
        GObjectPtr<SecretService> service;
        if (auto r = connect(service); !r)
            return r.take_error();
        ItemList items;
        // Without SECRET_SEARCH_ALL libsecret returns a single match, and the check for duplicates
        // below could not see the others.
        if (auto r = search(service.p, SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK, items); !r)
            return r.take_error();
        if (items.size() > 1)
            return ambiguous(items);

        // The length is passed explicitly because a string_view need not end in NUL and the
        // password may contain one.
        SecretValuePtr value{secret_value_new(password.data(), static_cast<gssize>(password.size()), "text/plain")};
        GErrorPtr err;
        // Replacing just the secret leaves the label and attributes of the existing item as they
        // are.
        if (items.size() == 1) {
            if (!secret_item_set_secret_sync(items.first(), value.v, nullptr, err.out()))
                return from_gerror(err);
            return {};
        }
        Attributes attrs;
        fill(attrs);
        // The label is for people to read and takes no part in a search: user "anna" and service
        // "mail" give "anna.mail".
        std::string label = m_user + "." + m_service;
        if (!secret_service_store_sync(service.p, token_schema(), attrs.table, SECRET_COLLECTION_DEFAULT,
                label.c_str(), value.v, nullptr, err.out()))
            return from_gerror(err);
        return {};
    }

    // Asks for the secrets along with the search, then falls back to loading the one item by
    // itself if its secret did not come with it.
    CredentialResult<std::string> get_password() override
    {
        GObjectPtr<SecretService> service;
        if (auto r = connect(service); !r)
            return r.take_error();
        ItemList items;
        if (auto r = search(service.p, SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS, items); !r)
            return r.take_error();
        if (items.size() == 0)
            return CredentialError::no_entry();
        if (items.size() > 1)
            return ambiguous(items);

        // secret_item_get_secret hands over a reference, or null if the secret is not loaded, so
        // the value is owned here separately from the item.
        SecretValuePtr value{secret_item_get_secret(items.first())};
        if (!value.v) {
            GErrorPtr err;
            if (!secret_item_load_secret_sync(items.first(), nullptr, err.out()))
                return from_gerror(err);
            value.v = secret_item_get_secret(items.first());
            // A load can report success and still leave no value; the caller is then told of a
            // locked item instead of getting an empty password.
            if (!value.v)
                return CredentialError::no_access("the item is locked");
        }
        gsize len = 0;
        const char* data = secret_value_get(value.v, &len);
        // The result is handed out as text, so a secret with other bytes is reported as bad
        // encoding and not passed on.
        if (!is_utf8(data, len))
            return CredentialError::bad_encoding();
        return std::string(data, len);
    }

    // Deletes a single unambiguous match; a missing entry is an error here, unlike in
    // set_password.
    CredentialResult<void> delete_credential() override
    {
        GObjectPtr<SecretService> service;
        if (auto r = connect(service); !r)
            return r.take_error();
        ItemList items;
        if (auto r = search(service.p, SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK, items); !r)
            return r.take_error();
        if (items.size() == 0)
            return CredentialError::no_entry();
        if (items.size() > 1)
            return ambiguous(items);
        GErrorPtr err;
        if (!secret_item_delete_sync(items.first(), nullptr, err.out()))
            return from_gerror(err);
        return {};
    }

private:
    // Puts in pointers to this entry's own strings, so the table must not outlive the entry. The
    // casts only fit the untyped GLib signature; the table neither changes nor frees the strings.
    void fill(Attributes& attrs) const
    {
        g_hash_table_insert(attrs.table, const_cast<char*>("service"), const_cast<char*>(m_service.c_str()));
        g_hash_table_insert(attrs.table, const_cast<char*>("username"), const_cast<char*>(m_user.c_str()));
    }

    // Opening the session at once brings out a missing service before any search. Every failure
    // here becomes no_access, whatever its domain.
    static CredentialResult<void> connect(GObjectPtr<SecretService>& out)
    {
        GErrorPtr err;
        out.p = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, err.out());
        if (!out.p)
            return CredentialError::no_access(err.message());
        return {};
    }

    // The caller's ItemList owns whatever was found, also when this returns an error.
    CredentialResult<void> search(SecretService* service, int flags, ItemList& out) const
    {
        Attributes attrs;
        fill(attrs);
        GErrorPtr err;
        out.list = secret_service_search_sync(service, token_schema(), attrs.table,
            static_cast<SecretSearchFlags>(flags), nullptr, err.out());
        // The error decides, not the list: a null list without an error means that nothing
        // matched.
        if (err.e)
            return from_gerror(err);
        // The unlock request may not have succeeded. One locked item stops the whole operation,
        // and as this runs before the callers count the items, a lock is reported ahead of an
        // ambiguity.
        for (GList* l = out.list; l; l = l->next) {
            if (secret_item_get_locked(static_cast<SecretItem*>(l->data)))
                return CredentialError::no_access("the collection is locked");
        }
        return {};
    }

    // Lists the D-Bus object paths, separated by ", ", so that the user can tell the duplicates
    // apart. Each SecretItem is also a GDBusProxy, which makes the cast valid.
    static CredentialError ambiguous(const ItemList& items)
    {
        std::string list;
        for (GList* l = items.list; l; l = l->next) {
            if (!list.empty())
                list += ", ";
            list += g_dbus_proxy_get_object_path(G_DBUS_PROXY(l->data));
        }
        return CredentialError::ambiguous(items.size(), list);
    }

    std::string m_service;
    std::string m_user;
};

class SecretServiceStore : public CredentialStore {
public:
    CredentialResult<std::unique_ptr<CredentialEntry>> entry(std::string_view service, std::string_view user) override
    {
        // Names that are refused stop here, before an entry object exists.
        if (auto refused = entry_names_error(service, user))
            return *refused;
        return std::unique_ptr<CredentialEntry>(new SecretServiceEntry(std::string(service), std::string(user)));
    }
};

} // namespace

// Makes no contact with the service; a missing one shows up at the first operation on an entry.
std::unique_ptr<CredentialStore> platform_credential_store()
{
    return std::make_unique<SecretServiceStore>();
}

} // namespace zv

// The key-value store files of the pages. Every file has one handle (a
// number) that all windows share; all work runs in order on one worker of
// its own, which owns the open files.

#include "shell/facility/store.hpp"

#include "kontext/kontext.hpp"
#include "platforma/slozky.hpp"
#include "platforma/stazene.hpp"
#include "shell/asynchronni_beh.hpp"
#include "shell/facility/registry.hpp"
#include "shell/facility/store_soubor.hpp"

#include <array>
#include <cstdio>
#include <map>

namespace zv::facility {

namespace {

// Each name here has its branch in run(). A name added only here is found by the registry but ends
// in run's "not found" failure.
constexpr std::array<CommandEntry, 14> k_commands = {{
    {"clear"}, {"delete"}, {"entries"}, {"get"}, {"get_store"}, {"has"}, {"keys"},
    {"length"}, {"load"}, {"reload"}, {"reset"}, {"save"}, {"set"}, {"values"},
}};

// One open file. The commands work on `values` in memory, and the file follows only when a save
// succeeds. `name` is what find() compares, so a second load of the same name reaches this entry.
struct OpenStore {
    std::string name;
    std::filesystem::path file;
    nlohmann::json values = nlohmann::json::object();
    // Set only by the load that opens the store; reset copies from here later.
    nlohmann::json defaults = nlohmann::json::object();
    bool auto_save = true;
};

class StoreFacility final : public Facility {
public:
    // The folder comes as a function, asked when a load opens a store, so an unknown folder fails
    // that load and not the construction.
    explicit StoreFacility(std::function<Result<std::filesystem::path>()> folder) : m_folder(std::move(folder)) {}

    std::string_view name() const override { return "store"; }
    std::span<const CommandEntry> commands() const override { return k_commands; }

    void call(Call call, Reply reply) override
    {
        // The reply is called on the worker thread. With one thread the calls never overlap, so
        // the members below need no lock.
        m_worker.spawn([this, call = std::move(call), reply = std::move(reply)] { reply(run(call)); });
    }

private:
    // Worker thread only.
    Answer run(const Call& c)
    {
        const std::string& n = c.command;
        // These two go by path, since the caller may have no handle yet, and so must come before
        // the handle check.
        if (n == "load" || n == "get_store")
            return n == "load" ? load(c) : get_store(c);
        auto rid = c.args.find("rid");
        // The sign is checked before the value is read as unsigned: -1 would otherwise turn into a
        // huge handle.
        if (rid == c.args.end() || !rid->is_number_integer() || rid->get<std::int64_t>() < 0)
            return invalid_arg(n, "rid", "expected a store handle number");
        auto it = m_stores.find(rid->get<std::uint64_t>());
        if (it == m_stores.end())
            return failure("no open store with the handle " + std::to_string(rid->get<std::uint64_t>()));
        OpenStore& s = it->second;
        auto key = text_arg(c.args, "key");
        // The branches for these four commands dereference `key` unchecked and rely on this test.
        bool needs_key = n == "get" || n == "set" || n == "has" || n == "delete";
        if (needs_key && !key)
            return invalid_arg(n, "key", "expected a text");

        // Answers [value, found], so a stored null, [null, true], differs from a missing key,
        // [null, false].
        if (n == "get") {
            auto v = s.values.find(*key);
            return v == s.values.end() ? ok_json(nlohmann::json::array({nullptr, false}))
                                       : ok_json(nlohmann::json::array({*v, true}));
        }
        if (n == "has")
            return ok_json(s.values.contains(*key));
        if (n == "keys" || n == "values" || n == "entries") {
            // The JSON object iterates in sorted key order, so the results of keys and values
            // match position by position, whatever the order of insertion.
            auto out = nlohmann::json::array();
            for (auto& [k, v] : s.values.items()) {
                if (n == "keys")
                    out.push_back(k);
                else if (n == "values")
                    out.push_back(v);
                else
                    out.push_back(nlohmann::json::array({k, v}));
            }
            return ok_json(out);
        }
        if (n == "length")
            return ok_json(s.values.size());
        if (n == "save")
            return saved(s, ok_null());
        // Drops changes that were not saved. A failed read leaves the values as they were, and a
        // missing file gives an empty store, without the defaults.
        if (n == "reload") {
            auto file = read_store_file(s.file);
            if (!file)
                return failure(file.error().display());
            report_moved(s, file.value());
            s.values = std::move(file.value().object);
            return ok_null();
        }
        if (n == "set") {
            auto value = c.args.find("value");
            // A call without a value stores null, and the key then exists.
            s.values[*key] = value == c.args.end() ? nlohmann::json(nullptr) : *value;
            return changed(s, ok_null());
        }
        if (n == "delete") {
            // Deleting a missing key answers false and writes nothing.
            bool had = s.values.erase(*key) > 0;
            return had ? changed(s, ok_json(true)) : ok_json(false);
        }
        if (n == "clear") {
            s.values = nlohmann::json::object();
            return changed(s, ok_null());
        }
        if (n == "reset") {
            s.values = s.defaults;
            return changed(s, ok_null());
        }
        return failure("Command plugin:store|" + n + " not found");
    }

    // The name is checked before it becomes part of a path, and the store is entered in the table
    // only after its file was read. A failed load therefore leaves no handle and can be tried
    // again.
    Answer load(const Call& c)
    {
        auto path = text_arg(c.args, "path");
        if (!path)
            return invalid_arg("load", "path", "expected a text");
        if (auto r = check_store_name(*path, platforma::device_file_names()); !r)
            return failure(r.error().display());
        // The options of a repeated load have no effect: the first load's defaults and auto-save
        // setting stay.
        if (auto rid = find(*path))
            return ok_json(*rid);
        auto folder = m_folder();
        if (!folder)
            return failure("the store folder is not known: " + folder.error().display());
        OpenStore s;
        s.name = *path;
        s.file = folder.value() / *path;
        // An option of the wrong type is ignored, leaving empty defaults and auto-save on.
        if (auto options = c.args.find("options"); options != c.args.end() && options->is_object()) {
            if (auto d = options->find("defaults"); d != options->end() && d->is_object())
                s.defaults = *d;
            if (auto a = options->find("autoSave"); a != options->end() && a->is_boolean())
                s.auto_save = a->get<bool>();
        }
        auto file = read_store_file(s.file);
        if (!file)
            return failure(file.error().display());
        report_moved(s, file.value());
        // A file holding {} counts as existing and stays empty, while a missing file, or one just
        // moved aside, starts from the defaults. They are not written until a later save.
        bool existed = !file.value().object.empty() || std::filesystem::exists(s.file);
        s.values = existed ? std::move(file.value().object) : s.defaults;
        // Entries are never removed, so a handle keeps meaning the same store as long as the
        // facility lives.
        std::uint64_t rid = m_next_rid++;
        m_stores.emplace(rid, std::move(s));
        return ok_json(rid);
    }

    // Never opens a file: a store that no load has opened yet answers null.
    Answer get_store(const Call& c)
    {
        auto path = text_arg(c.args, "path");
        if (!path)
            return invalid_arg("get_store", "path", "expected a text");
        auto rid = find(*path);
        return rid ? ok_json(*rid) : ok_null();
    }

    std::optional<std::uint64_t> find(std::string_view name) const
    {
        for (auto& [rid, s] : m_stores) {
            if (s.name == name)
                return rid;
        }
        return std::nullopt;
    }

    static void report_moved(const OpenStore& s, const StoreFile& file)
    {
        // Once: the file is gone from its name afterwards.
        if (file.moved_aside)
            std::fprintf(stderr, "ZV App: the store file %s was not a JSON object; kept as %s, starting empty\n",
                         s.file.string().c_str(), file.moved_aside->string().c_str());
    }

    // The caller has already changed the values. With auto-save off they stay in memory until a
    // save command, which ignores this setting.
    static Answer changed(OpenStore& s, Answer done) { return s.auto_save ? saved(s, std::move(done)) : done; }

    // Passes on the caller's answer only when the write succeeded. After a failure the change
    // stays in memory, so a later save can still write it.
    static Answer saved(OpenStore& s, Answer done)
    {
        if (auto r = write_store_file(s.file, s.values); !r)
            return failure("the store " + s.name + " could not be saved: " + r.error().display());
        return done;
    }

    std::function<Result<std::filesystem::path>()> m_folder;
    std::map<std::uint64_t, OpenStore> m_stores;
    std::uint64_t m_next_rid = 1;
    // Last member: it finishes the queued work while the state above still exists.
    AsyncRuntime m_worker{1};
};

} // namespace

Result<std::filesystem::path> store_folder()
{
    auto roaming = platforma::roaming_data_folder();
    if (!roaming)
        return roaming.error();
    return roaming.value() / std::string(k_bundle_identifier);
}

std::unique_ptr<Facility> make_store_facility_in(std::filesystem::path folder)
{
    return std::make_unique<StoreFacility>([folder]() -> Result<std::filesystem::path> { return folder; });
}

std::unique_ptr<Facility> make_store_facility(Host&)
{
    // The folder is looked up on the worker, at load time, not here.
    return std::make_unique<StoreFacility>([] { return store_folder(); });
}

} // namespace zv::facility

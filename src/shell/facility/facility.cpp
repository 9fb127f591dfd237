/*
 * Shared pieces the facilities build on: makers of answers, typed readers of call arguments, a
 * ready-made facility that is nothing but a table, and default ways for a Host to find and start
 * the program. ok_json and ok_null make answers that resolve the page's promise, failure makes the
 * rejecting kind, and from_result and invalid_arg go through these.
 */
#include "shell/facility/facility.hpp"

#include "platforma/proces.hpp"
#include "platforma/spusteni_programu.hpp"

namespace zv::facility {

namespace {

class TableOnly final : public Facility {
public:
    TableOnly(std::string_view name, std::span<const CommandEntry> table) : m_name(name), m_table(table) {}
    std::string_view name() const override { return m_name; }
    std::span<const CommandEntry> commands() const override { return m_table; }
    // The registry answers NotSupported entries itself; nothing else is listed.
    void call(Call c, Reply reply) override { reply(failure("Command " + c.command + " not found")); }

private:
    // Both members are views, not copies, so a table with static storage fits here and a temporary
    // one would dangle.
    std::string_view m_name;
    std::span<const CommandEntry> m_table;
};

} // namespace

Result<std::filesystem::path> Host::program_file() const
{
    return platforma::current_executable();
}

Result<void> Host::start_program(const std::filesystem::path& program, const std::vector<std::string>& args)
{
    return platforma::start_detached(program.string(), args);
}

std::unique_ptr<Facility> make_table_only_facility(std::string_view name, std::span<const CommandEntry> table)
{
    return std::make_unique<TableOnly>(name, table);
}

std::string not_supported_text(std::string_view full_name)
{
    return "The command " + std::string(full_name) + " is not supported on this system";
}

Answer ok_json(const nlohmann::json& value)
{
    // The indent of -1 gives compact JSON on one line; invalid UTF-8 is replaced instead of
    // throwing.
    return Answer{true, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)};
}

Answer ok_null()
{
    return Answer{true, "null"};
}

Answer failure(std::string text)
{
    return Answer{false, std::move(text)};
}

Answer from_result(const Result<void>& r)
{
    return r ? ok_null() : failure(r.error().display());
}

Answer invalid_arg(std::string_view command, std::string_view key, std::string_view what)
{
    return failure("invalid args `" + std::string(key) + "` for command `" + std::string(command)
                   + "`: " + std::string(what));
}

// A missing key and a value of the wrong type look the same to the caller; code that must tell
// them apart has to search the arguments itself.
std::optional<std::string> text_arg(const nlohmann::json& args, std::string_view key)
{
    auto it = args.find(key);
    if (it == args.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::optional<bool> bool_arg(const nlohmann::json& args, std::string_view key)
{
    auto it = args.find(key);
    if (it == args.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

std::optional<double> number_arg(const nlohmann::json& args, std::string_view key)
{
    auto it = args.find(key);
    // is_number accepts integers as well as fractions, so 3 is read as 3.0.
    if (it == args.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

} // namespace zv::facility

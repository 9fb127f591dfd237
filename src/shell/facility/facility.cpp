#include "shell/facility/facility.hpp"

namespace zv::facility {

std::string not_supported_text(std::string_view full_name)
{
    return "The command " + std::string(full_name) + " is not supported on this system";
}

Answer ok_json(const nlohmann::json& value)
{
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
    if (it == args.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

} // namespace zv::facility

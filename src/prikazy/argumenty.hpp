#pragma once
// Reading a command's arguments by key, with the shell's rejection texts:
//   invalid args `<key>` for command `<name>`: <why>

#include "boj/funkce.hpp"
#include "prikazy/dispatch.hpp"
#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zv {

class ArgReader {
public:
    explicit ArgReader(const CommandCall& call) : m_call(call) {}

    Result<std::string> text(std::string_view key) const;
    Result<bool> boolean(std::string_view key) const;
    // A non-negative integer; floats and negative numbers are rejected.
    Result<std::uint64_t> unsigned64(std::string_view key) const;
    // Any JSON number.
    Result<double> number(std::string_view key) const;
    // Absent and null both give none.
    Result<std::optional<std::string>> optional_text(std::string_view key) const;
    // An object of up to four booleans (a missing one is on, a key given twice
    // is an error) or an array of at most four booleans in the order dps, pety,
    // buffy, vybava (missing trailing ones are on).
    Result<Funkce> funkce(std::string_view key) const;

private:
    // The value under `key`, or the rejection for a missing key or a bytes payload.
    Result<const nlohmann::json*> find(std::string_view key, bool required) const;
    Error mismatch(std::string_view key, const std::string& why) const;

    const CommandCall& m_call;
};

// How a JSON value is named in a type-mismatch text: `integer `5``, `string "x"`, `map`...
std::string describe_json_value(const nlohmann::json& v);

} // namespace zv

#pragma once
// Building a command's answer: a JSON result or a rejection text.

#include "prikazy/dispatch.hpp"
#include "spolecne/chybove_texty.hpp"
#include "spolecne/json_zapis.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zv {

inline CommandAnswer answer_json(std::string json) { return CommandAnswer{true, std::move(json)}; }
inline CommandAnswer answer_null() { return answer_json("null"); }
inline CommandAnswer answer_rejection(std::string text) { return CommandAnswer{false, std::move(text)}; }

// A record through its JSON writer, or null when there is none.
template <typename T, typename Serialize>
CommandAnswer answer_record(const std::optional<T>& record, Serialize&& serialize)
{
    if (!record)
        return answer_null();
    JsonWriter w;
    serialize(*record, w);
    return answer_json(w.take());
}

} // namespace zv

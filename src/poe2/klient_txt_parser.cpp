/*
 * Turns log text into events, one line at a time. A line's time is worked out first and, when
 * known, replaces the caller's reference even if the line gives no event, so lines must come in
 * file order. The message behind the client's bracket is then matched by its opening words and
 * handed to one helper, which builds a complete event or gives none. An event whose time could not
 * be settled is still reported, with a time of 0.
 */
#include "poe2/klient_txt_parser.hpp"

#include "poe2/klient_txt_cas.hpp"
#include "spolecne/desitkove.hpp"
#include "spolecne/utf8.hpp"

#include <array>
#include <limits>
#include <string>

namespace zv {

namespace {

// The closing space is part of each prefix, so "@Demon" does not match "@De ". What follows the
// prefix starts directly with the sender.
constexpr std::array<std::string_view, 8> whisper_prefixes = {
    "@From ", "@Von ", "@De ", "@От кого ", "@จาก ", "@來自 ", "@差出人 ", "@수신 ",
};
constexpr std::string_view slain_suffix = " has been slain.";
constexpr std::string_view level_marker = " is now level ";
constexpr std::string_view audio_prefix = "No NPC found for CharacterAudioEvents response: ";
constexpr std::string_view area_prefix = "Generating level ";
constexpr std::string_view area_marker = " area \"";
constexpr std::string_view scene_prefix = "[SCENE] Set Source [";

// A character name as the game prints it never holds a space; anything else
// is a message that merely looks like one.
bool is_plain_name(std::string_view name)
{
    return !name.empty() && name.find(' ') == std::string_view::npos;
}

// "<TAG> Anna: hello: you" gives the name Anna and the text "hello: you". The first ": " divides
// the two, so later ones stay in the text, and the tag is cut off before the name is tested for
// spaces.
std::optional<Poe2Event> whisper(std::string_view rest, std::int64_t cas)
{
    std::size_t colon = rest.find(": ");
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view name = rest.substr(0, colon);
    std::string_view text = rest.substr(colon + 2);
    if (name.starts_with('<')) {
        std::size_t tag_end = name.find("> ", 1);
        if (tag_end != std::string_view::npos)
            name = name.substr(tag_end + 2);
    }
    name = trim_unicode_whitespace(name);
    if (!is_plain_name(name))
        return std::nullopt;
    return Poe2Septani{std::string(name), std::string(text), cas};
}

// "Anna (Witch) is now level 12" gives the name Anna, the bracketed text Witch and level 12. The
// slain ending is tested first and settles the matter: a line with that ending is not tried as a
// level, even when its name is refused.
std::optional<Poe2Event> death_or_level(std::string_view rest, std::uint64_t t, std::int64_t cas)
{
    if (rest.ends_with(slain_suffix)) {
        std::string_view name = rest.substr(0, rest.size() - slain_suffix.size());
        if (!is_plain_name(name))
            return std::nullopt;
        return Poe2Smrt{std::string(name), cas};
    }

    std::size_t marker = rest.find(level_marker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    // Everything behind the marker has to be the number, so a sentence that goes on after the
    // level gives no event.
    std::optional<std::uint32_t> level
        = parse_u32_decimal(trim_unicode_whitespace(rest.substr(marker + level_marker.size())));
    if (!level)
        return std::nullopt;
    std::string_view head = rest.substr(0, marker);
    std::size_t open = head.find(" (");
    if (open == std::string_view::npos)
        return std::nullopt;
    std::string_view bracketed = head.substr(open + 2);
    // Fewer than two characters would mean empty brackets, as in "Anna ()", where only the closing
    // one is left here.
    if (bracketed.size() < 2 || !bracketed.ends_with(')'))
        return std::nullopt;
    std::string_view name = head.substr(0, open);
    if (!is_plain_name(name))
        return std::nullopt;
    return Poe2Level{std::string(name), std::string(bracketed.substr(0, bracketed.size() - 1)), *level, t, cas};
}

// The text 12 area "G1_4" gives level 12, code G1_4 and act 1. A code without a readable act still
// gives an event, only without the act.
std::optional<Poe2Event> area(std::string_view rest, std::int64_t cas)
{
    std::size_t marker = rest.find(area_marker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    auto quoted = split_at_quote(rest.substr(marker + area_marker.size()));
    if (!quoted)
        return std::nullopt;
    std::optional<std::uint32_t> level = parse_u32_decimal(rest.substr(0, marker));
    if (!level)
        return std::nullopt;
    std::string_view code = quoted->first;
    return Poe2Oblast{std::string(code), *level, act_from_area_code(code), cas};
}

std::optional<Poe2Event> scene(std::string_view message, std::int64_t cas)
{
    // The length test comes first so that the subtraction below cannot wrap around; one character
    // is taken off for the closing bracket.
    if (message.size() <= scene_prefix.size() || !message.ends_with(']'))
        return std::nullopt;
    std::string_view name = message.substr(scene_prefix.size(), message.size() - scene_prefix.size() - 1);
    if (name.empty() || name.starts_with('('))
        return std::nullopt;
    // "Act 3" and the like name the act's loading scene, not a zone.
    if (name.starts_with("Act ") && !has_non_digit(name.substr(4)))
        return std::nullopt;
    return Poe2Zona{std::string(name), cas};
}

// The date and the time are the first two fields. They were split at whitespace, so they are
// joined again with the single space the time format expects. A result of 0 means the time is
// unknown.
std::int64_t line_time(const std::vector<std::string_view>& fields, std::int64_t reference)
{
    if (fields.size() < 2)
        return 0;
    std::string stamp;
    stamp.reserve(fields[0].size() + 1 + fields[1].size());
    stamp.append(fields[0]).append(" ").append(fields[1]);
    std::optional<WallClockTime> wall = parse_client_txt_time(stamp);
    if (!wall)
        return 0;
    return resolve_local_log_time(*wall, reference);
}

} // namespace

// The largest 32-bit value is passed as the limit, so a bigger number gives none and the cast
// below loses nothing.
std::optional<std::uint32_t> parse_u32_decimal(std::string_view text)
{
    auto value = parse_decimal(text, std::numeric_limits<std::uint32_t>::max());
    if (!value)
        return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

// Empty text has no such character, so in scene() a bare "Act " is dropped just like "Act 3",
// while "Act 3 Ruins" is kept.
bool has_non_digit(std::string_view text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return true;
    }
    return false;
}

// Both parts are views into the given text, which must outlive them; the quote itself is in
// neither.
std::optional<std::pair<std::string_view, std::string_view>> split_at_quote(std::string_view text)
{
    std::size_t quote = text.find('"');
    if (quote == std::string_view::npos)
        return std::nullopt;
    return std::pair{text.substr(0, quote), text.substr(quote + 1)};
}

// G1_4 gives 1. G_4 gives none because no digit follows the G, and G12 gives none because the
// underscore is missing.
std::optional<std::uint32_t> act_from_area_code(std::string_view code)
{
    if (!code.starts_with('G'))
        return std::nullopt;
    std::size_t end = 1;
    while (end < code.size() && code[end] >= '0' && code[end] <= '9')
        ++end;
    if (end == 1 || end >= code.size() || code[end] != '_')
        return std::nullopt;
    return parse_u32_decimal(code.substr(1, end - 1));
}

std::optional<Poe2Event> parse_client_txt_line(std::string_view line, std::int64_t& reference)
{
    std::vector<std::string_view> fields = split_unicode_whitespace(line);
    std::int64_t cas = line_time(fields, reference);
    // Done before the message is looked at, so lines that give no event also keep the reference
    // current. An unknown time leaves it unchanged.
    if (cas > 0)
        reference = cas;

    std::size_t client = line.find(" Client ");
    if (client == std::string_view::npos)
        return std::nullopt;
    // The search starts at the client marker, so an earlier bracket cannot end the header. In
    // "[INFO Client 77] : Anna has been slain." the message is ": Anna has been slain."
    std::size_t bracket = line.find("] ", client);
    if (bracket == std::string_view::npos)
        return std::nullopt;
    std::string_view message = line.substr(bracket + 2);

    std::uint64_t t = 0;
    // A missing or unreadable third field becomes 0 and does not cost the event.
    if (fields.size() >= 3)
        t = parse_decimal(fields[2]).value_or(0);

    // Prefixes are tested at the start of the message only, so a death sentence typed into a
    // whisper stays whisper text. Once one matches, no other kind of event is tried.
    for (std::string_view prefix : whisper_prefixes) {
        if (message.starts_with(prefix))
            return whisper(message.substr(prefix.size()), cas);
    }
    if (message.starts_with(": "))
        return death_or_level(message.substr(2), t, cas);
    // Other voice responses share this prefix, so the rest must also hold the level-up marker. The
    // event carries no name, only its two times.
    if (message.size() >= audio_prefix.size() && message.starts_with(audio_prefix)) {
        if (message.substr(audio_prefix.size()).find("_LevelUpResponse") == std::string_view::npos)
            return std::nullopt;
        return Poe2HlasLevelu{t, cas};
    }
    if (message.starts_with(area_prefix))
        return area(message.substr(area_prefix.size()), cas);
    if (message.starts_with(scene_prefix))
        return scene(message, cas);
    return std::nullopt;
}

std::vector<Poe2Event> parse_client_txt_lines(std::string_view text, std::int64_t& reference)
{
    std::vector<Poe2Event> events;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t newline = text.find('\n', start);
        std::string_view line;
        // A last line without a line feed is parsed too, so a caller that must not see half lines
        // has to cut them off beforehand, as consume_pending does.
        if (newline == std::string_view::npos) {
            line = text.substr(start);
            start = text.size();
        } else {
            line = text.substr(start, newline - start);
            start = newline + 1;
            if (line.ends_with('\r'))
                line.remove_suffix(1);
        }
        if (line.empty())
            continue;
        if (std::optional<Poe2Event> event = parse_client_txt_line(line, reference))
            events.push_back(std::move(*event));
    }
    return events;
}

} // namespace zv

/*
 * Turns the text of a shortcut into a set of modifier bits and one key code, and back into a
 * single fixed spelling. The parser cuts the text at "+", trims each part, tries it first as a
 * modifier and then as a key, and stops at the first part it cannot accept. Different spellings
 * meet in one value: "shift+cmd+g" and "Ctrl+Shift+KeyG" parse alike, and both are written as
 * "Ctrl+Shift+KeyG". Nothing is kept between calls.
 */
#include "shell/facility/zkratka.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>

namespace zv::facility {

namespace {

std::string lower(std::string_view s)
{
    std::string out(s);
    // The unsigned char matters: tolower() is undefined for the negative values a plain char can
    // hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// Returns a view into the caller's text, without a copy. Text of blanks only becomes empty, which
// the parser refuses.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Expects lower-case text. "cmd" and "command" mean Ctrl on every system, while "super" and "meta"
// have a bit of their own.
std::optional<std::uint8_t> modifier(std::string_view lowered)
{
    static constexpr std::array<std::pair<std::string_view, std::uint8_t>, 11> table = {{
        {"ctrl", ModCtrl}, {"control", ModCtrl}, {"cmd", ModCtrl}, {"command", ModCtrl},
        {"commandorcontrol", ModCtrl}, {"cmdorctrl", ModCtrl}, {"alt", ModAlt}, {"option", ModAlt},
        {"shift", ModShift}, {"super", ModSuper}, {"meta", ModSuper},
    }};
    for (auto& [name, bit] : table) {
        if (name == lowered)
            return bit;
    }
    return std::nullopt;
}

// Other names of a key, lower-cased, and the key code they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 46> k_key_names = {{
    {"space", "Space"}, {"enter", "Enter"}, {"return", "Enter"}, {"tab", "Tab"}, {"escape", "Escape"},
    {"esc", "Escape"}, {"backspace", "Backspace"}, {"delete", "Delete"}, {"del", "Delete"},
    {"insert", "Insert"}, {"home", "Home"}, {"end", "End"}, {"pageup", "PageUp"}, {"pagedown", "PageDown"},
    {"up", "ArrowUp"}, {"down", "ArrowDown"}, {"left", "ArrowLeft"}, {"right", "ArrowRight"},
    {"arrowup", "ArrowUp"}, {"arrowdown", "ArrowDown"}, {"arrowleft", "ArrowLeft"}, {"arrowright", "ArrowRight"},
    {"minus", "Minus"}, {"-", "Minus"}, {"equal", "Equal"}, {"=", "Equal"}, {"comma", "Comma"}, {",", "Comma"},
    {"period", "Period"}, {".", "Period"}, {"slash", "Slash"}, {"/", "Slash"}, {"backslash", "Backslash"},
    {"\\", "Backslash"}, {"semicolon", "Semicolon"}, {";", "Semicolon"}, {"quote", "Quote"}, {"'", "Quote"},
    {"backquote", "Backquote"}, {"`", "Backquote"}, {"bracketleft", "BracketLeft"}, {"[", "BracketLeft"},
    {"bracketright", "BracketRight"}, {"]", "BracketRight"}, {"printscreen", "PrintScreen"},
    {"pause", "Pause"},
}};

bool all_digits(std::string_view s)
{
    // The empty test is needed because all_of() is true for an empty range.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Letters, digits, numpad digits and F keys follow rules, and everything else is looked up in the
// table. The exact lengths keep longer words out: "keyg" gives "KeyG", but "keygh" matches no rule
// and no table name.
std::optional<std::string> key_code(std::string_view part)
{
    std::string l = lower(part);
    if (l.size() == 1 && std::isalpha(static_cast<unsigned char>(l[0])))
        return "Key" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(l[0]))));
    if (l.size() == 1 && std::isdigit(static_cast<unsigned char>(l[0])))
        return "Digit" + l;
    if (l.size() == 4 && l.starts_with("key") && std::isalpha(static_cast<unsigned char>(l[3])))
        return "Key" + std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(l[3]))));
    if (l.size() == 6 && l.starts_with("digit") && std::isdigit(static_cast<unsigned char>(l[5])))
        return "Digit" + l.substr(5);
    if (l.size() == 7 && l.starts_with("numpad") && std::isdigit(static_cast<unsigned char>(l[6])))
        return "Numpad" + l.substr(6);
    // A lone "f" was already taken as the letter above.
    if (l.size() >= 2 && l[0] == 'f' && all_digits(std::string_view(l).substr(1))) {
        int n = std::stoi(l.substr(1));
        // "f5" gives "F5", while "f0", "f05" and "f25" give no key, so each F key has one number
        // form.
        if (n >= 1 && n <= 24 && l[1] != '0')
            return "F" + std::to_string(n);
        return std::nullopt;
    }
    for (auto& [name, code] : k_key_names) {
        if (name == l)
            return std::string(code);
    }
    return std::nullopt;
}

Error refuse(std::string_view text, std::string_view why)
{
    return Error::from_literal(ErrorKind::InvalidInput,
                               "the shortcut \"" + std::string(text) + "\" " + std::string(why));
}

} // namespace

// For "ctrl + shift + F5" the modifiers go from 0 to 1 to 5 (1 | 4) and the key becomes "F5". The
// key may stand anywhere, so "G+Ctrl" works too. Since "+" always separates, it cannot be named as
// a key: "Ctrl++" fails with an empty part, as does an empty text.
Result<Accelerator> parse_accelerator(std::string_view text)
{
    Accelerator a;
    bool have_key = false;
    std::size_t start = 0;
    while (true) {
        std::size_t plus = text.find('+', start);
        std::string_view part = trim(text.substr(start, plus == std::string_view::npos ? text.npos : plus - start));
        if (part.empty())
            return refuse(text, "has an empty part");
        if (auto m = modifier(lower(part))) {
            // A repeated modifier sets the same bit again and is accepted, as in "ctrl+cmd+g".
            a.modifiers |= *m;
        } else {
            auto code = key_code(part);
            if (!code)
                return refuse(text, "names an unknown key \"" + std::string(part) + "\"");
            // Two keys are refused even when they are the same one, as in "g+g".
            if (have_key)
                return refuse(text, "names more than one key");
            a.key = std::move(*code);
            have_key = true;
        }
        if (plus == std::string_view::npos)
            break;
        // After a trailing "+" this equals the text's length, where substr() still works and gives
        // an empty part, so "Ctrl+" is refused in the next round.
        start = plus + 1;
    }
    // Reached with modifiers alone, such as "ctrl+shift".
    if (!have_key)
        return refuse(text, "names no key");
    return a;
}

// The order is fixed here and not taken from the parsed text, so equal accelerators give equal
// texts: modifiers 5 with the key "F5" always give "Ctrl+Shift+F5".
std::string accelerator_text(const Accelerator& a)
{
    std::string out;
    if (a.modifiers & ModCtrl)
        out += "Ctrl+";
    if (a.modifiers & ModAlt)
        out += "Alt+";
    if (a.modifiers & ModShift)
        out += "Shift+";
    if (a.modifiers & ModSuper)
        out += "Super+";
    return out + a.key;
}

} // namespace zv::facility

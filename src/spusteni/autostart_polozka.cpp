/*
 * Manages a desktop entry file whose presence and contents decide whether the program starts at
 * logon. Switching on builds the text, creates the folder and then writes the file; switching off
 * deletes it. The state is kept nowhere else: `autostart_entry_enabled` reads the file anew on
 * each call, so changes made by other programs are seen.
 */
#include "spusteni/autostart_polozka.hpp"

#include "kontext/kontext.hpp"
#include "spolecne/atomicky_zapis.hpp"
#include "spolecne/chybove_texty.hpp"
#include "spolecne/utf8.hpp"
#include "spusteni/uloha_xml.hpp"

#include <fstream>
#include <sstream>

namespace zv {

namespace {

// The Exec key's own quoting, then the string escape of a desktop entry value.
std::string exec_argument(std::string_view arg)
{
    // One of these characters makes the whole argument quoted; a plain path is written bare.
    constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`%=";
    std::string out;
    bool quote = arg.find_first_of(reserved) != std::string_view::npos;
    if (quote)
        out += '"';
    for (char c : arg) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        // A single % begins a field code in Exec, so a literal one is doubled.
        if (c == '%')
            out += '%';
        out += c;
    }
    if (quote)
        out += '"';
    // The second pass doubles each backslash, including those just added: a$b becomes "a\$b" and
    // then "a\\$b", quotes included. The order matters, as a reader undoes the value escape first.
    std::string escaped;
    for (char c : out) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Strips the carriage return that getline leaves on lines ending in CRLF.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
        s.pop_back();
    std::size_t start = s.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : s.substr(start);
}

} // namespace

std::string autostart_entry_name()
{
    return std::string(k_bundle_identifier) + ".desktop";
}

Result<std::string> autostart_entry_text(std::string_view executable)
{
    if (!is_valid_utf8(executable))
        return Error::from_literal(ErrorKind::InvalidInput, "the program's path is not valid text");
    // A line break would end the Exec line early and turn the rest of the path into a separate
    // line.
    for (unsigned char c : executable) {
        if (c < 0x20 || c == 0x7F)
            return Error::from_literal(ErrorKind::InvalidInput, "the program's path holds a control character");
    }
    std::string t = "[Desktop Entry]\n";
    t += "Type=Application\n";
    t += "Name=ZV App\n";
    t += "Exec=" + exec_argument(executable) + " " + std::string(k_task_arguments) + "\n";
    t += "Terminal=false\n";
    t += "X-GNOME-Autostart-enabled=true\n";
    return t;
}

bool autostart_entry_enabled(const std::filesystem::path& folder)
{
    std::ifstream in(folder / autostart_entry_name());
    if (!in)
        return false;
    std::string line;
    bool in_main_group = false;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (!line.empty() && line.front() == '[') {
            // Another group's header clears the flag, so the same keys under it are ignored.
            in_main_group = line == "[Desktop Entry]";
            continue;
        }
        if (!in_main_group)
            continue;
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = trimmed(line.substr(0, eq));
        std::string value = trimmed(line.substr(eq + 1));
        // One switch-off is enough, and a later line cannot undo it. Without one, the existing
        // file counts as enabled.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return false;
    }
    return true;
}

std::optional<std::string> set_autostart_entry(const std::filesystem::path& folder, bool on,
                                               const std::filesystem::path& executable)
{
    const auto file = folder / autostart_entry_name();
    std::error_code ec;
    if (!on) {
        // Removing a file that is not there sets no error, so switching off twice succeeds.
        std::filesystem::remove(file, ec);
        if (ec)
            return io_error_text(Error::from_os(ec.value(), ec.message()));
        return std::nullopt;
    }
    // Built before the disk is touched, so an unusable path leaves the folder and any old entry
    // unchanged.
    auto text = autostart_entry_text(executable.string());
    if (!text)
        return io_error_text(text.error());
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return io_error_text(Error::from_os(ec.value(), ec.message()));
    if (auto w = write_file_atomically(file, text.value()); !w)
        return io_error_text(w.error());
    return std::nullopt;
}

} // namespace zv

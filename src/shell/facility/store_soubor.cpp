/*
 * Checks the names of store files, and reads and writes each file as one whole JSON object.
 * Content that is not a JSON object gets its file renamed, so a later write under the old name
 * cannot destroy it. Trouble with looking, opening or renaming comes back as an error and not as
 * an empty store. Reading and writing do not check names, so the name check must come before the
 * path is built.
 */
#include "shell/facility/store_soubor.hpp"

#include "platforma/slozky.hpp"
#include "spolecne/atomicky_zapis.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

namespace zv::facility {

namespace {

Error bad_name(std::string_view name, std::string_view why)
{
    return Error::from_literal(ErrorKind::InvalidInput,
                               "the store name \"" + std::string(name) + "\" " + std::string(why));
}

// Only the part before the first dot counts, in any case: "nul.txt" gives "NUL" and "com1.json"
// gives "COM1", both devices, while "com10" has five characters and passes.
bool is_device_name(std::string_view name)
{
    std::string stem(name.substr(0, name.find('.')));
    std::transform(stem.begin(), stem.end(), stem.begin(), [](unsigned char c) { return std::toupper(c); });
    static constexpr std::array<std::string_view, 6> plain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end())
        return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '0'
           && stem[3] <= '9';
}

} // namespace

Result<void> check_store_name(std::string_view name, bool device_file_names)
{
    if (name.empty())
        return bad_name(name, "is empty");
    // Counted in bytes, not characters; the message quotes only the first 40.
    if (name.size() > 200)
        return bad_name(name.substr(0, 40), "is too long");
    if (name == "." || name == "..")
        return bad_name(name, "is not a file name");
    for (unsigned char c : name) {
        // The message shows "?" in place of the name, to keep the control character out of it.
        // Bytes from 0x80 up pass, so UTF-8 names are allowed.
        if (c < 0x20 || c == 0x7f)
            return bad_name("?", "holds a control character");
        if (std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            return bad_name(name, "must be a plain file name in the store folder");
    }
    // Windows drops dots and blanks at the end, so "a." would open the file "a".
    if (name.back() == '.' || name.back() == ' ' || name.front() == ' ')
        return bad_name(name, "must not begin with a blank or end with a dot or a blank");
    if (name.ends_with(".tmp"))
        return bad_name(name, "must not end with .tmp");
    if (device_file_names && is_device_name(name))
        return bad_name(name, "names a device on this system");
    return {};
}

Result<StoreFile> read_store_file(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        // exists() also answers false when the look itself failed; only a clear `ec` means the
        // file is missing.
        if (ec)
            return Error::from_literal(ErrorKind::Io, "cannot look at " + file.string() + ": " + ec.message());
        return StoreFile{};
    }
    if (!std::filesystem::is_regular_file(file, ec))
        return Error::from_literal(ErrorKind::Io, file.string() + " is not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Error::from_literal(ErrorKind::Io, "cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return Error::from_literal(ErrorKind::Io, "cannot read " + file.string());
    // Windows does not rename a file that this stream still holds open.
    in.close();

    StoreFile out;
    // With exceptions off, bad text gives a discarded value. An empty file is bad text too, and
    // [1] parses but is no object; both are moved aside.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        out.object = std::move(parsed);
        return out;
    }
    // Kept for the user to look at; a later save must not overwrite it silently.
    for (int n = 1; n <= 1000; ++n) {
        auto aside = file;
        // For "a.json" the names tried are "a.json.corrupt", "a.json.corrupt-2" and so on. Taken
        // names are skipped because a rename may replace an existing file.
        aside += n == 1 ? std::string(".corrupt") : ".corrupt-" + std::to_string(n);
        if (std::filesystem::exists(aside, ec))
            continue;
        std::filesystem::rename(file, aside, ec);
        if (ec)
            return Error::from_literal(ErrorKind::Io, "cannot move the unreadable " + file.string() + " aside: "
                                                          + ec.message());
        out.moved_aside = aside;
        return out;
    }
    return Error::from_literal(ErrorKind::Io, file.string() + " is unreadable and too many copies lie beside it");
}

Result<void> write_store_file(const std::filesystem::path& file, const nlohmann::json& object)
{
    if (auto r = platforma::create_private_folder(file.parent_path()); !r)
        return r;
    // Invalid UTF-8 in a text is written as the replacement character; by default dump() would
    // throw.
    return write_file_atomically(file, object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

} // namespace zv::facility

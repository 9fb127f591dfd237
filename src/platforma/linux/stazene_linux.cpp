/*
 * Finds the Downloads folder and hands files, folders and URLs to desktop tools run as separate
 * programs. Where the outcome matters it uses run_program and waits; plain opening uses
 * start_detached, whose success means only that xdg-open was started.
 */
#include "platforma/stazene.hpp"

#include "platforma/spusteni_programu.hpp"

#include <cstdlib>
#include <thread>

namespace zv::platforma {

namespace {

std::string file_uri(const std::filesystem::path& path)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // unsigned char keeps bytes above 127 positive, so c >> 4 stays within the hex table. A comma,
    // 0x2C, becomes %2C; a two-byte UTF-8 letter becomes two escapes.
    for (unsigned char c : path.string()) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

Result<std::filesystem::path> downloads_folder()
{
    const char* home_text = std::getenv("HOME");
    std::filesystem::path home = home_text && *home_text ? std::filesystem::path(home_text) : std::filesystem::path();
    if (auto named = run_program("xdg-user-dir", {"DOWNLOAD"}); named && named.value().exit_code == 0) {
        std::string text = named.value().out;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        std::filesystem::path p(text);
        // The tool answers the home folder itself when no Downloads folder is configured.
        if (p.is_absolute() && p.lexically_normal() != home.lexically_normal())
            return p;
    }
    // Reached when the tool is missing, fails or names no separate folder; the fallback path is
    // not checked for existence.
    if (!home.is_absolute())
        return Error::from_literal(ErrorKind::NotFound, "no home folder for the Downloads folder");
    return home / "Downloads";
}

void reveal_in_file_manager(const std::filesystem::path& file)
{
    // run_program blocks until dbus-send ends, so the work gets its own thread, with its own copy
    // of file because it can outlive the call. If the request fails, the containing folder is
    // opened instead, and a failure there goes unreported.
    std::thread([file] {
        // The URI's commas are percent-encoded, so dbus-send's list syntax keeps it whole.
        auto shown = run_program("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                                               "/org/freedesktop/FileManager1",
                                               "org.freedesktop.FileManager1.ShowItems",
                                               "array:string:" + file_uri(file), "string:"});
        if (shown && shown.value().exit_code == 0)
            return;
        (void)start_detached("xdg-open", {file.parent_path().string()});
    }).detach();
}

Result<void> open_in_file_manager(const std::filesystem::path& folder)
{
    return start_detached("xdg-open", {folder.string()});
}

Result<void> open_in_browser(std::string_view url)
{
    return start_detached("xdg-open", {std::string(url)});
}

} // namespace zv::platforma

namespace zv::platforma {

bool device_file_names()
{
    return false;
}

} // namespace zv::platforma

/*
 * Opens the recordings folder or deletes its recordings, creating the folder first when opening so
 * that there is something to show. Deleting goes entry by entry and answers with the number really
 * removed; one that fails is passed over and not counted.
 */
#include "prikazy/prikazy_nahravky.hpp"

#include "boj/zpracovani/recordings_folder.hpp"
#include "prikazy/app_handle.hpp"
#include "prikazy/odpoved.hpp"
#include "stav/boj.hpp"

#include <system_error>

namespace zv::prikazy {

CommandAnswer boj_otevri_nahravky(AppHandle& app, Boj& boj)
{
    std::error_code ec;
    std::filesystem::create_directories(boj.recordings_folder, ec);
    if (ec)
        return answer_rejection(io_error_text(Error::from_os(ec.value(), ec.message())));
    if (auto opened = app.open_path(boj.recordings_folder); !opened)
        return answer_rejection(internal_error_text(opened.error()));
    return answer_null();
}

CommandAnswer boj_smaz_nahravky(Boj& boj)
{
    std::optional<std::string> open_file = boj.status->with([](MeterStatus& s) { return s.nahravka; }).value_or(std::nullopt);
    std::uint64_t deleted = 0;
    for (const auto& entry : list_recordings(boj.recordings_folder)) {
        if (open_file && entry.path.filename().string() == *open_file)
            continue;
        std::error_code ec;
        // symlink_status looks at the link itself, so a link to a folder is not taken for a
        // folder, and remove then deletes the link and not its target.
        auto status = std::filesystem::symlink_status(entry.path, ec);
        if (ec || std::filesystem::is_directory(status))
            continue;
        if (std::filesystem::remove(entry.path, ec) && !ec)
            ++deleted;
    }
    return answer_json(std::to_string(deleted));
}

} // namespace zv::prikazy

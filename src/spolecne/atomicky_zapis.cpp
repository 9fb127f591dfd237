/*
 * Writes a file by way of a temporary sibling; the target is touched only after the sibling was
 * written without error.
 */
#include "spolecne/atomicky_zapis.hpp"

#include "platforma/soubory.hpp"

namespace zv {

std::filesystem::path temporary_path_for(const std::filesystem::path& target)
{
    // Appended to the full name, so "a.json" and "a.txt" get different siblings.
    std::filesystem::path tmp = target;
    tmp += ".tmp";
    return tmp;
}

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes)
{
    auto tmp = temporary_path_for(target);
    if (auto written = write_file_synced(tmp, bytes); !written)
        return written.error();
    return replace_file(tmp, target);
}

} // namespace zv

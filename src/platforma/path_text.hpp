#pragma once
// Paths to and from the texts the pages send and receive.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zv::platforma {

std::filesystem::path path_from_utf8(std::string_view text);

// UTF-8 on Windows (an unpaired surrogate becomes U+FFFD); on Linux the name's
// bytes as they are, so callers that need valid UTF-8 clean them.
std::string path_to_text(const std::filesystem::path& path);

// The last component as UTF-8, or nullopt when it is not valid Unicode in the
// system's own form (bytes on Linux, UTF-16 on Windows): checked before any
// conversion, which would throw or guess.
std::optional<std::string> unicode_file_name(const std::filesystem::path& path);

// A key that two names of the same existing file share: on Linux the
// canonical path, on Windows the lower-cased text.
std::string path_identity(const std::filesystem::path& path);

} // namespace zv::platforma

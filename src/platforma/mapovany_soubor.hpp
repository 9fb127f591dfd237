#pragma once
// Parts of a file mapped for reading, for a reader that hands the bytes on
// where they lie instead of copying them out.

#include "spolecne/vysledek.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace zv::platforma {

// One mapped stretch of the file; its bytes stay valid while it lives.
class MappedStretch {
public:
    virtual ~MappedStretch() = default;
    // Starts at the offset asked for (the mapping itself may start earlier).
    virtual std::span<const std::uint8_t> bytes() const = 0;
};

class MappedFile {
public:
    virtual ~MappedFile() = default;
    virtual std::uint64_t size() const = 0;
    // Up to `length` bytes from `offset`, fewer at the end of the file.
    virtual Result<std::shared_ptr<const MappedStretch>> map(std::uint64_t offset, std::size_t length) const = 0;
};

// Fails where mapping is not offered; the caller then reads the usual way.
// The file must not shrink while its stretches live.
Result<std::unique_ptr<MappedFile>> open_mapped_file(const std::filesystem::path& path);

} // namespace zv::platforma

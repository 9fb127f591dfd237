#pragma once
// A file opened for reading while other programs keep writing, renaming or
// deleting it (a game's log stays open in the game).

#include "spolecne/vysledek.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace zv::platforma {

class SharedReadFile {
public:
    // Only a regular file opens, and the open never waits: a folder, a FIFO
    // or a device in the file's place is refused.
    static Result<SharedReadFile> open(const std::filesystem::path& path);

    SharedReadFile(SharedReadFile&& other) noexcept;
    SharedReadFile& operator=(SharedReadFile&& other) noexcept;
    SharedReadFile(const SharedReadFile&) = delete;
    SharedReadFile& operator=(const SharedReadFile&) = delete;
    ~SharedReadFile();

    Result<std::uint64_t> length() const;
    // Reads up to out.size() bytes at `offset`; fewer only at the end of the file.
    Result<std::size_t> read_at(std::uint64_t offset, std::span<std::byte> out) const;

private:
    explicit SharedReadFile(std::intptr_t handle) : m_handle(handle) {}
    void close();
    static Error not_a_regular_file()
    {
        return Error::from_literal(ErrorKind::InvalidInput, "not a regular file");
    }
    // The system's own close, the one part that differs per platform.
    static void close_native(std::intptr_t handle);

    // No file: -1 is Windows' INVALID_HANDLE_VALUE as well.
    static constexpr std::intptr_t closed_handle = -1;

    std::intptr_t m_handle;
};

} // namespace zv::platforma

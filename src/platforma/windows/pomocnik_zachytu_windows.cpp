/*
 * Answers the capture helper's interface where no helper exists: the yes-or-no questions return
 * false, and the operations return the one Unsupported error that no_helper builds. No function
 * here has a side effect.
 */
#include "platforma/pomocnik_zachytu.hpp"

// Windows captures in the program itself, as an administrator; there is no helper.

namespace zv::platforma {
namespace {

Error no_helper() { return Error::from_literal(ErrorKind::Unsupported, "no capture helper on this system"); }

} // namespace

bool capture_through_helper() { return false; }

Result<std::filesystem::path> capture_helper_path() { return no_helper(); }

// The path is not looked at, so a missing file gives the same answer.
bool file_has_capture_capability(const std::filesystem::path&) { return false; }

Result<void> give_capture_rights_to_helper(const std::filesystem::path&) { return no_helper(); }

Result<std::unique_ptr<CaptureHelperProcess>> start_capture_helper(const std::filesystem::path&) { return no_helper(); }

Result<void> restrict_capture_helper() { return no_helper(); }

bool holds_capture_capability() { return false; }

// Fails with the span untouched, so this cannot be mistaken for an end of input with zero bytes.
Result<std::size_t> read_standard_input(std::span<std::uint8_t>) { return no_helper(); }

Result<void> write_standard_output(std::span<const std::uint8_t>) { return no_helper(); }

} // namespace zv::platforma

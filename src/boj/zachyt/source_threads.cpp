/*
 * Opens a source's parts in index order, starting each opened part's thread before the next part
 * is opened; a part that fails to open is skipped, while a failed thread start ends the attempt.
 */
#include "boj/zachyt/source_threads.hpp"

#include "boj/zachyt/capture_error_text.hpp"

#include <optional>

namespace zv {

Result<std::size_t> start_source_threads(CaptureSystem& system, std::size_t count, std::atomic<bool>& source_stop,
                                         const std::function<OpenedPart(std::size_t)>& open)
{
    std::optional<std::string> first_failure;
    std::size_t started = 0;
    for (std::size_t i = 0; i < count; ++i) {
        OpenedPart part = open(i);
        if (auto* failure = std::get_if<std::string>(&part)) {
            if (!first_failure)
                first_failure = std::move(*failure);
            continue;
        }
        auto& thread = std::get<SourceThread>(part);
        auto run = system.start_thread(std::move(thread.name), std::move(thread.body));
        if (!run) {
            // The earlier threads are only told to end, not waited for, so they may still run
            // briefly after the return.
            source_stop.store(true);
            return capture_text_error(io_error_text(run.error()));
        }
        ++started;
    }
    // A count of 0 also ends here, with an empty detail.
    if (started == 0)
        return capture_text_error(error_with_detail_text(kod_adapter_nepustil, first_failure.value_or("")));
    return started;
}

} // namespace zv

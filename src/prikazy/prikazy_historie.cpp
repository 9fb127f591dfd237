/*
 * Answers the history commands from boj.history_file, with no copy held here. Reading has no
 * rejection path, while a failed delete or clear is rejected with its I/O text. A delete answers
 * with the list it got back, a clear with null.
 */
#include "prikazy/prikazy_historie.hpp"

#include "boj/historie/historie_soubor.hpp"
#include "prikazy/odpoved.hpp"
#include "stav/boj.hpp"

namespace zv::prikazy {

CommandAnswer boj_historie(Boj& boj) { return answer_json(serialize_history(load_history(boj.history_file))); }

CommandAnswer boj_smaz_zaznam(Boj& boj, std::uint64_t cas_ms)
{
    auto list = delete_history_record(boj.history_file, cas_ms);
    if (!list)
        return answer_rejection(io_error_text(list.error()));
    return answer_json(serialize_history(list.value()));
}

CommandAnswer boj_vycisti_historii(Boj& boj)
{
    if (auto cleared = clear_history(boj.history_file); !cleared)
        return answer_rejection(io_error_text(cleared.error()));
    return answer_null();
}

} // namespace zv::prikazy

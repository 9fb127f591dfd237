#include "prikazy/prikazy_boj.hpp"

#include "boj/buffy/buff_view_json.hpp"
#include "boj/meny/meny_stav_json.hpp"
#include "boj/pety/pet_files.hpp"
#include "boj/pety/pet_view_json.hpp"
#include "boj/svet/svet_snimek_json.hpp"
#include "boj/vybava/equipment_view_json.hpp"
#include "prikazy/odpoved.hpp"
#include "spolecne/unicode.hpp"
#include "stav/boj.hpp"

namespace zv::prikazy {

namespace {

// Clones the view under its lock and serialises the clone after releasing it,
// so the processing thread never waits for a serialisation. Poisoned or none: null.
template <typename T, typename Serialize>
CommandAnswer answer_view(Locked<std::optional<T>>& view, Serialize&& serialize)
{
    std::optional<T> clone = view.copy().value_or(std::nullopt);
    return answer_record(clone, serialize);
}

} // namespace

CommandAnswer boj_svet(Boj& boj) { return answer_view(*boj.world_view, serialize_world_snapshot); }

CommandAnswer boj_meny(Boj& boj) { return answer_view(*boj.currency_view, serialize_currency_state); }

CommandAnswer boj_pety(Boj& boj)
{
    if (!read_feature_switches(boj).pety)
        return answer_null();
    return answer_view(*boj.pet_view, serialize_pet_view);
}

CommandAnswer boj_buffy(Boj& boj)
{
    if (!read_feature_switches(boj).buffy)
        return answer_null();
    return answer_view(*boj.buff_view, serialize_buff_view);
}

CommandAnswer boj_vybava(Boj& boj)
{
    if (!read_feature_switches(boj).vybava)
        return answer_null();
    return answer_view(*boj.equipment_view, serialize_equipment_view);
}

CommandAnswer boj_novy(Boj& boj)
{
    boj.new_fight_requested->store(true);
    return answer_null();
}

CommandAnswer boj_rezim(Boj& boj, bool jen_bossove)
{
    boj.all_fights->store(!jen_bossove);
    return answer_null();
}

CommandAnswer boj_region(Boj& boj, const std::string& region)
{
    // Exact comparison: "KR" is not the Korean region.
    bool flag = region == "kr" || region == "tw";
    boj.region_flag->store(flag);
    // During a capture the processing thread applies the flag; otherwise the
    // view is rebuilt from the saved collection, and kept when that file does not read.
    if (!boj.running->load())
        if (auto view = load_pet_collection(boj.recordings_folder, flag))
            boj.pet_view->store(std::move(view));
    return answer_null();
}

CommandAnswer boj_moje_postava(Boj& boj, const std::optional<std::string>& jmeno)
{
    std::optional<std::string> stored;
    if (jmeno && !trim_white_space(*jmeno).empty())
        stored = *jmeno;
    boj.own_character_name->store(std::move(stored));
    return answer_null();
}

CommandAnswer boj_funkce(Boj& boj, const Funkce& funkce)
{
    boj.requested_switches.store(funkce);
    push_feature_switches(boj);
    return answer_null();
}

CommandAnswer boj_nahravat(Boj& boj, bool zap)
{
    boj.recording_switch->store(zap);
    boj.status->with([&](MeterStatus& s) { s.nahravat = zap; });
    return answer_null();
}

CommandAnswer app_build()
{
    return answer_json(quote_json_string(k_build_id));
}

} // namespace zv::prikazy

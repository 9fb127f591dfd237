/*
 * Writes an event as one flat JSON object. The visitor picks the overload for the type the event
 * currently holds, and the typ member written first tells which other members follow.
 */
#include "poe2/poe2_udalost.hpp"

namespace zv {

namespace {

// Writes members only; the caller has to open and close the object around it. A type added to the
// event variant needs an overload here, or std::visit will not compile.
struct EventWriter {
    JsonWriter& out;

    void operator()(const Poe2Level& e)
    {
        out.member("typ", "Level").member("postava", e.postava).member("trida", e.trida);
        out.member("uroven", e.uroven).member("t", e.t).member("cas", e.cas);
    }
    void operator()(const Poe2Smrt& e) { out.member("typ", "Smrt").member("postava", e.postava).member("cas", e.cas); }
    void operator()(const Poe2HlasLevelu& e) { out.member("typ", "HlasLevelu").member("t", e.t).member("cas", e.cas); }
    void operator()(const Poe2Oblast& e)
    {
        out.member("typ", "Oblast").member("kod", e.kod).member("uroven", e.uroven);
        out.member("akt", e.akt).member("cas", e.cas);
    }
    void operator()(const Poe2Zona& e) { out.member("typ", "Zona").member("nazev", e.nazev).member("cas", e.cas); }
    void operator()(const Poe2Septani& e)
    {
        out.member("typ", "Septani").member("od", e.od).member("text", e.text).member("cas", e.cas);
    }
};

} // namespace

// Appends to the given writer, so poe2_stav can call it repeatedly inside one open array.
void serialize_poe2_event(const Poe2Event& event, JsonWriter& out)
{
    out.begin_object();
    std::visit(EventWriter{out}, event);
    out.end_object();
}

std::string poe2_event_json(const Poe2Event& event)
{
    JsonWriter out;
    serialize_poe2_event(event, out);
    return out.take();
}

} // namespace zv

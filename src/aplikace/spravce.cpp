/*
 * Asks the platform for the capture rights and turns the outcome into a CaptureRightsStep, with a
 * coded failure and its reason in words; it also joins arguments into one launcher text.
 */
#include "aplikace/spravce.hpp"

#include "platforma/proces.hpp"
#include "spolecne/chybove_texty.hpp"

namespace zv {

std::string relaunch_parameter_text(std::span<const std::string> args)
{
    std::string out;
    bool first = true;
    for (const auto& a : args) {
        if (!first)
            out += ' ';
        first = false;
        // The arguments --skryte, an empty one and a b become --skryte "" "a b"; without the
        // quotes the empty one would vanish and the last would split in two.
        if (a.empty() || a.find(' ') != std::string::npos)
            out += '"' + a + '"';
        else
            out += a;
    }
    return out;
}

CaptureRightsStep obtain_capture_rights(const std::vector<std::string>& args)
{
    // The path itself is not used further; the lookup only tells an unknown executable apart from
    // a refused request.
    auto exe = platforma::current_executable();
    if (!exe) {
        std::string detail = exe.error().display();
        return {detail.empty() ? std::string("kod:interni") : "kod:interni|" + detail,
                "the program's own executable is unknown: " + detail};
    }
    // Linux hands the list to the new process as it is, so no quoting is needed here.
    auto given = platforma::obtain_capture_rights(args);
    if (!given) {
        const std::string& why = given.error().message;
        if (why.empty())
            return {std::string("kod:cteni_spravce"), "the elevated start was refused"};
        return {error_with_detail_text("cteni_spravce", why), why};
    }
    return {std::nullopt, {}, given.value() == platforma::RightsGiven::Relaunched};
}

} // namespace zv

/*
 * Pins down the exact error texts, which consist of "kod:", a code and, after a bar, an optional
 * detail. The builders differ in where the code comes from and in what an empty detail does.
 */
#include "spolecne/chybove_texty.hpp"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(ErrorTexts, BuildersFollowTheBarRules)
{
    struct Case {
        std::string got;
        std::string want;
    };
    // An empty detail drops the bar too, except in coded_error_text, which keeps it:
    // "kod:adapter_nepustil|". Errors from the system get their number appended in brackets.
    const Case cases[] = {
        {internal_error_text("opener failed"), "kod:interni|opener failed"},
        {internal_error_text(""), "kod:interni"},
        {internal_error_text(Error::from_literal(ErrorKind::Internal, "no window")), "kod:interni|no window"},
        {io_error_text(Error::from_literal(ErrorKind::Io, "")), "kod:interni"},
        {io_error_text(Error::from_literal(ErrorKind::Io, "disk full")), "kod:interni|disk full"},
        {io_error_text(Error::from_os(5, "Access is denied.")), "kod:interni|Access is denied. (os error 5)"},
        {io_error_text(Error::from_errno(ENOENT)), std::string("kod:interni|") + std::strerror(ENOENT) + " (os error 2)"},
        {coded_error_text("interni", "export > 5 MB"), "kod:interni|export > 5 MB"},
        {coded_error_text("adapter_nepustil", ""), "kod:adapter_nepustil|"},
        {error_with_detail_text("client_txt_nenalezen", ""), "kod:client_txt_nenalezen"},
        {error_with_detail_text("cteni_spravce", "a|b:c"), "kod:cteni_spravce|a|b:c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(ErrorTexts, DetailWithBarsStaysWholeAfterTheFirstBar)
{
    std::string text = error_with_detail_text("interni", "x|y|z");
    // A reader has to split at the first bar only. The detail isn't escaped, so "x|y|z" comes back
    // whole from the rest.
    auto bar = text.find('|');
    EXPECT_EQ(text.substr(0, bar), "kod:interni");
    EXPECT_EQ(text.substr(bar + 1), "x|y|z");
}

} // namespace
} // namespace zv

/*
 * Checks the builders of the failure texts and the UTF-8 repair. A text is "kod:" and a code, with
 * a bar and the detail after it only when there is a detail; an I/O error takes the code interni
 * and its message as the detail. The repair leaves valid text as it is.
 */
#include "boj/zachyt/capture_error_text.hpp"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CaptureErrorText, CodeAndDetailWithTheBarOnlyForADetail)
{
    EXPECT_EQ(error_with_detail_text(kod_adapter_nepustil, ""), "kod:adapter_nepustil");
    EXPECT_EQ(error_with_detail_text(kod_npcap_chybi, "a|b: c"), "kod:npcap_chybi|a|b: c");
    EXPECT_EQ(io_error_text(Error::from_os(11, "Resource temporarily unavailable")),
              "kod:interni|Resource temporarily unavailable (os error 11)");
    EXPECT_EQ(io_error_text(Error::from_literal(ErrorKind::Io, "")), "kod:interni");
}

TEST(CaptureErrorText, LossyUtf8ReplacesEachBadSequence)
{
    struct Case {
        std::string in;
        std::string out;
    };
    // U+FFFD in UTF-8. Over-long forms, surrogates and values above U+10FFFF are impossible by
    // their first or second byte, so each byte gives one; a valid start cut short gives one in
    // all.
    const std::string r = "\xEF\xBF\xBD";
    for (const auto& c : {
             Case{"plain ascii", "plain ascii"},
             Case{"P\xC5\x99\xC3\xADstup odep\xC5\x99" "en", "P\xC5\x99\xC3\xADstup odep\xC5\x99" "en"},
             Case{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
             Case{"a\xFF" "b", "a" + r + "b"},
             Case{"\xC0\xAF", r + r},                 // over-long
             Case{"\xE0\x80\x80", r + r + r},         // over-long three bytes
             Case{"\xED\xA0\x80", r + r + r},         // surrogate
             Case{"\xF4\x90\x80\x80", r + r + r + r}, // above U+10FFFF
             Case{"\xE2\x82", r},                     // cut short at the end
             Case{"\xE2\x82x", r + "x"},              // cut short in the middle
         }) {
        EXPECT_EQ(utf8_lossy(c.in), c.out) << c.in;
    }
}

} // namespace
} // namespace zv

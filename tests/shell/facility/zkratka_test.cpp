/*
 * Tests the shortcut parser by parsing a text and writing the result back in its canonical form,
 * or by expecting a refusal, and then checks the exact wording of four refusals.
 */
#include "shell/facility/zkratka.hpp"

#include <gtest/gtest.h>

namespace zv::facility {
namespace {

TEST(Accelerators, TheShortcutSyntaxParsesToModifiersAndOneKey)
{
    struct Case {
        const char* text;
        const char* parsed; // accelerator_text, or nullptr when refused
    };
    // Case, spaces and the order of the parts don't matter on input, but the output has one form:
    // modifiers in the order Ctrl, Alt, Shift, Super, then the key's code. So "g + ALT" becomes
    // "Alt+KeyG". A lone key is enough, a lone modifier isn't. Function keys run from F1 to F24
    // without leading zeros, so F0, F25 and F05 are refused.
    const Case cases[] = {
        {"Alt+G", "Alt+KeyG"},
        {"g + ALT", "Alt+KeyG"},
        {"  alt+1 ", "Alt+Digit1"},
        {"Ctrl+Shift+E", "Ctrl+Shift+KeyE"},
        {"CommandOrControl+Shift+1", "Ctrl+Shift+Digit1"},
        {"Control+Alt+F5", "Ctrl+Alt+F5"},
        {"Super+Space", "Super+Space"},
        {"Ctrl+Alt+Shift+Super+F24", "Ctrl+Alt+Shift+Super+F24"},
        // The pages' key capture writes key codes.
        {"Alt+KeyG", "Alt+KeyG"},
        {"Ctrl+Digit1", "Ctrl+Digit1"},
        {"Alt+ArrowUp", "Alt+ArrowUp"},
        {"Alt+Up", "Alt+ArrowUp"},
        {"Ctrl+Minus", "Ctrl+Minus"},
        {"Ctrl+Numpad3", "Ctrl+Numpad3"},
        {"Shift+G", "Shift+KeyG"},
        {"F5", "F5"},
        {"Alt+", nullptr},
        {"+G", nullptr},
        {"Alt++G", nullptr},
        {"", nullptr},
        {"Alt", nullptr},
        {"Alt+Shift", nullptr},
        {"Alt+G+H", nullptr},
        {"Alt+GG", nullptr},
        {"Alt+F0", nullptr},
        {"Alt+F25", nullptr},
        {"Alt+F05", nullptr},
        {"Alt+Ž", nullptr},
    };
    for (const auto& c : cases) {
        auto r = parse_accelerator(c.text);
        // A refused text has no value to write back, so the row ends here.
        if (!c.parsed) {
            EXPECT_FALSE(r.ok()) << c.text;
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error().display();
        EXPECT_EQ(accelerator_text(r.value()), c.parsed) << c.text;
    }
}

TEST(Accelerators, TheRefusalSaysWhatIsWrong)
{
    EXPECT_EQ(parse_accelerator("Alt+").error().display(), "the shortcut \"Alt+\" has an empty part");
    EXPECT_EQ(parse_accelerator("Alt+G+H").error().display(), "the shortcut \"Alt+G+H\" names more than one key");
    // This message quotes both the whole shortcut and the part that wasn't understood.
    EXPECT_EQ(parse_accelerator("Alt+Blah").error().display(), "the shortcut \"Alt+Blah\" names an unknown key \"Blah\"");
    EXPECT_EQ(parse_accelerator("Alt+Shift").error().display(), "the shortcut \"Alt+Shift\" names no key");
}

} // namespace
} // namespace zv::facility

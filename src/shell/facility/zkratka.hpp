#pragma once
// The accelerator syntax of global shortcuts: modifiers and one key joined
// by "+", in any case and spacing ("Alt+G", "ctrl + shift + F5",
// "CommandOrControl+1"). Keys are letters, digits, F1 to F24 and the key
// codes of the pages' key capture ("KeyG", "Digit1", "ArrowUp", "Minus", ...).

#include "spolecne/vysledek.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zv::facility {

enum Modifier : std::uint8_t {
    ModCtrl = 1,
    ModAlt = 2,
    ModShift = 4,
    ModSuper = 8,
};

struct Accelerator {
    std::uint8_t modifiers = 0;
    // The key's code name: "KeyG", "Digit1", "F5", "ArrowUp", "Space", "Numpad3", ...
    std::string key;

    bool operator==(const Accelerator&) const = default;
};

Result<Accelerator> parse_accelerator(std::string_view text);

// "Ctrl+Alt+Shift+Super+<key>" with the modifiers present, in this order.
std::string accelerator_text(const Accelerator& a);

} // namespace zv::facility

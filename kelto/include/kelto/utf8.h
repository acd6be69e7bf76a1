#pragma once

#include <cstddef>
#include <string_view>

namespace kelto {

// Length of the UTF-8 sequence that starts at text[i], or 0 when it is not valid UTF-8 (overlong
// forms, surrogates and code points above U+10FFFF included).
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

bool is_valid_utf8(std::string_view text);

}  // namespace kelto

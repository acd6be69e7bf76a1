#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelto::models {

// RFC 4648 Base64 with the standard alphabet and "=" padding.
std::string encode_base64(std::span<const std::uint8_t> bytes);
// None when the text is not padded Base64 of the standard alphabet.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace kelto::models

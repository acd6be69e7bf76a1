#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace orvo {

enum class ImageFormat { unknown, jpeg, png };

// The format by the file's first bytes, whatever its name says.
ImageFormat image_format_of(std::span<const std::uint8_t> bytes);
const char* mime_type_of(ImageFormat format);  // "" for unknown

// 8-bit RGB, rows top to bottom.
struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width × height × 3
};

// Decodes a JPEG or PNG image (alpha composited onto white). Throws std::runtime_error.
RgbImage decode_image(std::span<const std::uint8_t> bytes);
// Baseline JPEG at `quality` (1 to 100). Throws std::runtime_error.
std::vector<std::uint8_t> encode_jpeg(const RgbImage& image, int quality);
// Scales down by averaging the source area under each target pixel, keeping the aspect ratio,
// so that neither side exceeds `most_side`; an image within it comes back unchanged.
RgbImage downscale_to_fit(const RgbImage& image, std::uint32_t most_side);

struct Artwork {
  std::vector<std::uint8_t> bytes;
  ImageFormat format = ImageFormat::unknown;
};

std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path);
// A cover: the file's bytes as they are. Throws std::runtime_error unless it is a JPEG or PNG.
Artwork cover_artwork(const std::filesystem::path& path);
// A chapter image: a JPEG within `most_side` a side as it is, anything else decoded, scaled down
// to fit and encoded as JPEG. Throws std::runtime_error.
Artwork chapter_artwork(const std::filesystem::path& path, std::uint32_t most_side = 1400);

}  // namespace orvo

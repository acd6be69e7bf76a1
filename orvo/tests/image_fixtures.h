/*
 * Makes a synthetic RGB picture in memory and writes an RgbImage to disk as PNG or JPEG. The PNG
 * goes straight through libpng, while the JPEG's bytes come from encode_jpeg, so a JPEG fixture is
 * only as good as that encoder.
 */
#pragma once

// Small images for the export's tests, written with libpng and libjpeg.

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "export/artwork.h"

namespace orvo::testing {

// A diagonal gradient, so that a scaled image still differs from pixel to pixel.
inline RgbImage gradient(std::uint32_t width, std::uint32_t height) {
  RgbImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 3)};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* pixel = image.pixels.data() + (std::size_t{y} * width + x) * 3;
      // Integer division keeps this below 255, as x < width: a width of 4 gives 0, 63, 127, 191.
      pixel[0] = static_cast<std::uint8_t>(x * 255 / width);
      pixel[1] = static_cast<std::uint8_t>(y * 255 / height);
      pixel[2] = 128;
    }
  }
  return image;
}

inline void write_png(const std::filesystem::path& path, const RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGB;
  // A row stride of 0 means packed rows of width * 3 bytes, as gradient() lays them out.
  if (png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) == 0) {
    throw std::runtime_error(std::string("unable to write the PNG fixture: ") + png.message);
  }
}

inline void write_jpeg(const std::filesystem::path& path, const RgbImage& image) {
  const std::vector<std::uint8_t> bytes = encode_jpeg(image, 85);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

}  // namespace orvo::testing

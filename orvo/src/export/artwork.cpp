/*
 * Reads cover images, recognises JPEG and PNG by their leading bytes, and prepares them for
 * embedding. cover_artwork passes the file's bytes on unchanged, while chapter_artwork delivers a
 * JPEG within a given side length, decoding, shrinking and encoding again only where needed.
 * Pixels travel between the steps as an RgbImage with three bytes per pixel and no row padding.
 * The libjpeg helpers report failure by return value and message, and the functions around them
 * turn that into std::runtime_error.
 */
#include "export/artwork.h"

// libjpeg's header needs size_t and FILE declared first.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace orvo {

namespace {

// Larger images are refused rather than decoded: a cover is a few megapixels at most.
constexpr std::uint64_t most_pixels = 100'000'000;

bool too_large(std::uint64_t width, std::uint64_t height) {
  // Callers pass 32-bit sides, so the 64-bit product can't overflow. 10000 x 10000 is just
  // accepted, 10001 x 10000 is not.
  return width == 0 || height == 0 || width * height > most_pixels;
}

// libjpeg reports errors through error_exit, which must not return; it jumps back to the
// function that set `resume`, whose C++ objects were all made before the jump point.
struct JpegError {
  // Must stay the first member: libjpeg only knows a pointer to the manager, and
  // jump_on_jpeg_error casts it back to the whole struct.
  jpeg_error_mgr manager;
  std::jmp_buf resume;
  char message[JMSG_LENGTH_MAX];
};

// The text is formatted before the jump, because the code at the jump point destroys the libjpeg
// object it is made from.
void jump_on_jpeg_error(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  std::longjmp(error->resume, 1);
}

// The default handler would print to stderr. Warnings do not stop the decoding, so an image with
// damage libjpeg can work around still comes through.
void keep_jpeg_warnings_quiet(j_common_ptr, int) {}

struct JpegSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Decodes into `image`, or only reads the size when `image` is null; false with `message` set on
// failure.
bool read_jpeg(std::span<const std::uint8_t> bytes, RgbImage* image, JpegSize& size,
               std::string& message) {
  jpeg_decompress_struct info{};
  JpegError error{};
  // The error manager has to be in place before jpeg_create_decompress, which can itself report an
  // error.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jump_on_jpeg_error;
  error.manager.emit_message = keep_jpeg_warnings_quiet;
  // Returns 0 when the jump point is set and 1 when an error jumps back here. It must come before
  // the first libjpeg call that can fail.
  if (setjmp(error.resume) != 0) {
    jpeg_destroy_decompress(&info);
    message = error.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  size = {info.image_width, info.image_height};
  // The limit applies only to decoding; reading the size allocates no pixels, so any size may be
  // reported.
  if (image != nullptr && too_large(size.width, size.height)) {
    jpeg_destroy_decompress(&info);
    message = "the image is too large";
    return false;
  }
  if (image != nullptr) {
    // Must be set between reading the header, which chooses a default, and starting the
    // decompression. A colour space that libjpeg can't convert to RGB ends up at the jump point.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image->width = info.output_width;
    image->height = info.output_height;
    image->pixels.resize(std::size_t{image->width} * image->height * 3);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the row:
    // at a width of 100, row 2 starts at byte 600.
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = image->pixels.data() + std::size_t{info.output_scanline} * image->width * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  }
  jpeg_destroy_decompress(&info);
  return true;
}

bool write_jpeg(const RgbImage& image, int quality, std::vector<std::uint8_t>& out,
                std::string& message) {
  jpeg_compress_struct info{};
  JpegError error{};
  // A null buffer of size 0 tells jpeg_mem_dest to allocate the memory itself; it comes from
  // malloc, hence std::free rather than delete.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jump_on_jpeg_error;
  error.manager.emit_message = keep_jpeg_warnings_quiet;
  if (setjmp(error.resume) != 0) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    message = error.message;
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = image.width;
  info.image_height = image.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, and resets the quality, so jpeg_set_quality has to
  // follow it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg takes rows as non-const, but does not write to them.
    auto* row = const_cast<JSAMPLE*>(image.pixels.data() +
                                     std::size_t{info.next_scanline} * image.width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Buffer and size are final only once jpeg_finish_compress has flushed the last bytes.
  out.assign(buffer, buffer + size);
  std::free(buffer);
  return true;
}

RgbImage decode_png(std::span<const std::uint8_t> bytes) {
  png_image png{};
  // libpng checks the version before it does anything else with the struct.
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()) == 0) {
    throw std::runtime_error(std::string("unable to read the PNG image: ") + png.message);
  }
  if (too_large(png.width, png.height)) {
    png_image_free(&png);
    throw std::runtime_error("unable to read the PNG image: the image is too large");
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which computes the byte count from it.
  png.format = PNG_FORMAT_RGB;
  RgbImage image;
  image.width = png.width;
  image.height = png.height;
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  // The RGB format has no alpha, so libpng blends transparent pixels onto this colour. The row
  // stride of 0 below means rows without padding, as the rest of the code expects.
  const png_color white{255, 255, 255};
  if (png_image_finish_read(&png, &white, image.pixels.data(), 0, nullptr) == 0) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error("unable to decode the PNG image: " + message);
  }
  return image;
}

}  // namespace

// Goes by content, so a wrong file extension does no harm. The length is tested before any byte is
// read; empty or very short input is unknown.
ImageFormat image_format_of(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    return ImageFormat::jpeg;
  }
  if (bytes.size() >= sizeof png_signature &&
      std::equal(std::begin(png_signature), std::end(png_signature), bytes.begin())) {
    return ImageFormat::png;
  }
  return ImageFormat::unknown;
}

const char* mime_type_of(ImageFormat format) {
  switch (format) {
    case ImageFormat::jpeg:
      return "image/jpeg";
    case ImageFormat::png:
      return "image/png";
    case ImageFormat::unknown:
      break;
  }
  return "";
}

RgbImage decode_image(std::span<const std::uint8_t> bytes) {
  switch (image_format_of(bytes)) {
    case ImageFormat::jpeg: {
      RgbImage image;
      JpegSize size;
      std::string message;
      if (!read_jpeg(bytes, &image, size, message)) {
        throw std::runtime_error("unable to decode the JPEG image: " + message);
      }
      return image;
    }
    case ImageFormat::png:
      return decode_png(bytes);
    case ImageFormat::unknown:
      break;
  }
  throw std::runtime_error("not a JPEG or PNG image");
}

std::vector<std::uint8_t> encode_jpeg(const RgbImage& image, int quality) {
  // The size check also keeps write_jpeg within the pixels, as it computes row addresses from
  // width and height alone: a 2 x 2 image must have exactly 12 bytes.
  if (image.width == 0 || image.height == 0 ||
      image.pixels.size() != std::size_t{image.width} * image.height * 3) {
    throw std::runtime_error("unable to encode an empty image");
  }
  std::vector<std::uint8_t> out;
  std::string message;
  if (!write_jpeg(image, quality, out, message)) {
    throw std::runtime_error("unable to encode the JPEG image: " + message);
  }
  return out;
}

// Shrinks by area averaging and keeps the proportions. It never enlarges, and a most_side of 0
// means no limit.
RgbImage downscale_to_fit(const RgbImage& image, std::uint32_t most_side) {
  const std::uint32_t longest = std::max(image.width, image.height);
  if (longest <= most_side || most_side == 0) {
    return image;
  }
  const double scale = static_cast<double>(most_side) / longest;
  RgbImage out;
  // Rounds to the nearest pixel: 4000 x 3000 with a limit of 1400 has a scale of 0.35 and gives
  // 1400 x 1050. A very narrow side would round to 0, as 5000 x 1 does with a limit of 100, so it
  // is kept at 1.
  out.width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(image.width * scale + 0.5));
  out.height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(image.height * scale + 0.5));
  out.width = std::min(out.width, most_side);
  out.height = std::min(out.height, most_side);
  out.pixels.resize(std::size_t{out.width} * out.height * 3);
  // Each target pixel covers [x0, x1) × [y0, y1) of the source in source pixels; partly covered
  // source pixels count by the area they share.
  const double step_x = static_cast<double>(image.width) / out.width;
  const double step_y = static_cast<double>(image.height) / out.height;
  std::vector<double> sums(3);
  for (std::uint32_t ty = 0; ty < out.height; ++ty) {
    const double y0 = ty * step_y;
    // The min keeps a rounding error in step_y from reaching a row past the end of the source.
    const double y1 = std::min<double>(image.height, y0 + step_y);
    for (std::uint32_t tx = 0; tx < out.width; ++tx) {
      const double x0 = tx * step_x;
      const double x1 = std::min<double>(image.width, x0 + step_x);
      std::fill(sums.begin(), sums.end(), 0.0);
      double area = 0.0;
      for (auto sy = static_cast<std::uint32_t>(y0); sy < y1; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        for (auto sx = static_cast<std::uint32_t>(x0); sx < x1; ++sx) {
          // The weight is the overlap in x times the overlap in y. Shrinking 3 pixels to 2 gives a
          // step of 1.5: the first target takes source pixel 0 with 1 and pixel 1 with 0.5, the
          // second takes pixel 1 with 0.5 and pixel 2 with 1.
          const double w = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          const std::uint8_t* pixel =
              image.pixels.data() + (std::size_t{sy} * image.width + sx) * 3;
          for (int c = 0; c < 3; ++c) {
            sums[c] += w * pixel[c];
          }
          area += w;
        }
      }
      std::uint8_t* target = out.pixels.data() + (std::size_t{ty} * out.width + tx) * 3;
      for (int c = 0; c < 3; ++c) {
        // Dividing by the summed area gives the mean, and 0.5 makes the cast round. Values 30 and
        // 90 with weights 1 and 0.5 give 75 / 1.5 = 50.
        target[c] = static_cast<std::uint8_t>(std::clamp(sums[c] / area + 0.5, 0.0, 255.0));
      }
    }
  }
  return out;
}

std::vector<std::uint8_t> read_file_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw std::runtime_error("unable to open '" + path.string() + "'");
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
  if (file.bad()) {
    throw std::runtime_error("unable to read '" + path.string() + "'");
  }
  return bytes;
}

// Only the signature is checked; the image is neither decoded nor limited in size, so damage
// further in goes unnoticed here.
Artwork cover_artwork(const std::filesystem::path& path) {
  Artwork artwork{read_file_bytes(path), ImageFormat::unknown};
  artwork.format = image_format_of(artwork.bytes);
  if (artwork.format == ImageFormat::unknown) {
    throw std::runtime_error("'" + path.string() + "' is not a JPEG or PNG image");
  }
  return artwork;
}

Artwork chapter_artwork(const std::filesystem::path& path, std::uint32_t most_side) {
  std::vector<std::uint8_t> bytes = read_file_bytes(path);
  // A JPEG that already fits is returned byte for byte, which spares it a second lossy encoding;
  // only its header is parsed. With a limit of 1400, a 1200 x 1200 file passes unchanged, while
  // 3000 x 2000 goes on to become 1400 x 933.
  if (image_format_of(bytes) == ImageFormat::jpeg) {
    JpegSize size;
    std::string message;
    if (!read_jpeg(bytes, nullptr, size, message)) {
      throw std::runtime_error("unable to read the JPEG image '" + path.string() + "': " + message);
    }
    if (size.width <= most_side && size.height <= most_side) {
      return {std::move(bytes), ImageFormat::jpeg};
    }
  }
  try {
    // A PNG comes here even when it is small enough, since the result has to be a JPEG.
    return {encode_jpeg(downscale_to_fit(decode_image(bytes), most_side), 90), ImageFormat::jpeg};
  } catch (const std::runtime_error& error) {
    // The decoding and encoding errors don't know the file, so its path is added here.
    throw std::runtime_error("'" + path.string() + "': " + error.what());
  }
}

}  // namespace orvo

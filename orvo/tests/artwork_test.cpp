// Reading, scaling and re-encoding the images an export writes into tags and chapter files.

#include "export/artwork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fixture_files.h"
#include "image_fixtures.h"

namespace orvo {
namespace {

using halvory::testing::TemporaryFolder;

// The span only views the text, so the string behind it must outlive the call that reads it.
std::span<const std::uint8_t> bytes_of(const char* text, std::size_t size) {
  return {reinterpret_cast<const std::uint8_t*>(text), size};
}

TEST(ImageFormat, IsTakenFromTheFirstBytes) {
  struct Case {
    std::string bytes;
    ImageFormat format;
    const char* mime;
  };
  // The lengths are given explicitly because a string built from a bare literal ends at its first
  // zero byte. The four-byte "\x89PNG" expects unknown: the start of the PNG signature alone is
  // not enough.
  const Case cases[] = {
      {std::string("\xFF\xD8\xFF\xE0", 4), ImageFormat::jpeg, "image/jpeg"},
      {std::string("\x89PNG\r\n\x1A\n\0\0", 10), ImageFormat::png, "image/png"},
      {"GIF89a", ImageFormat::unknown, ""},
      {std::string("\x89PNG", 4), ImageFormat::unknown, ""},
      {"", ImageFormat::unknown, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const ImageFormat format = image_format_of(bytes_of(c.bytes.data(), c.bytes.size()));
    EXPECT_EQ(format, c.format);
    EXPECT_STREQ(mime_type_of(format), c.mime);
  }
}

TEST(Downscale, AveragesTheAreaUnderEachPixel) {
  struct Case {
    const char* name;
    RgbImage source;
    std::uint32_t most_side;
    std::uint32_t width, height;
    std::vector<std::uint8_t> first_row_red;  // the red values of the result's first row
  };
  // Writes each value to all three channels, so red and green must come out alike in the checks
  // below.
  const auto grey_row = [](std::vector<std::uint8_t> values) {
    RgbImage image{static_cast<std::uint32_t>(values.size()), 1, {}};
    for (const std::uint8_t v : values) {
      image.pixels.insert(image.pixels.end(), {v, v, v});
    }
    return image;
  };
  // Worked through: 0 and 255 average to 127.5, which rounds up to 128, while 100 and 50 give 75.
  // In three into two, each result pixel covers 1.5 source pixels: (0 + 0.5 * 255) / 1.5 = 85.
  // Five into one is 150 / 5 = 30. The height stays 1 even where scaling by a fifth would round it
  // to 0.
  const Case cases[] = {
      // Two pixels into one: their mean.
      {"halved", grey_row({0, 255, 100, 50}), 2, 2, 1, {128, 75}},
      // Three into two: each takes one whole pixel and half of the middle one.
      {"two thirds", grey_row({0, 255, 0}), 2, 2, 1, {85, 85}},
      {"within the limit", grey_row({7, 9}), 2, 2, 1, {7, 9}},
      {"one pixel", grey_row({10, 20, 30, 40, 50}), 1, 1, 1, {30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RgbImage scaled = downscale_to_fit(c.source, c.most_side);
    ASSERT_EQ(scaled.width, c.width);
    ASSERT_EQ(scaled.height, c.height);
    // Pixels are packed as three bytes each without row padding. This has to hold before the loop
    // below indexes into them.
    ASSERT_EQ(scaled.pixels.size(), std::size_t{c.width} * c.height * 3);
    for (std::size_t x = 0; x < c.first_row_red.size(); ++x) {
      EXPECT_EQ(scaled.pixels[3 * x], c.first_row_red[x]) << x;
      EXPECT_EQ(scaled.pixels[3 * x + 1], c.first_row_red[x]) << x;
    }
  }
}

TEST(Downscale, KeepsTheAspectRatioAndTheMeanColour) {
  // The longer side shrinks to the limit and the other follows: 1500 * 1400 / 3000 = 700.
  const RgbImage scaled = downscale_to_fit(testing::gradient(3000, 1500), 1400);
  EXPECT_EQ(scaled.width, 1400u);
  EXPECT_EQ(scaled.height, 700u);
  // The gradient's blue is constant, so every averaged pixel keeps it.
  for (std::size_t i = 2; i < scaled.pixels.size(); i += 3) {
    // Stops at the first wrong pixel, as one fault could otherwise report hundreds of thousands of
    // failures.
    ASSERT_EQ(scaled.pixels[i], 128) << i;
  }
  // The red runs from 0 to 255 across: the middle column is about half way.
  EXPECT_NEAR(scaled.pixels[3 * 700], 127, 2);
}

TEST(ChapterArtwork, FitsImagesWithin1400PixelsAsJpeg) {
  TemporaryFolder folder("artwork");
  struct Case {
    const char* name;
    bool png;
    std::uint32_t width, height;
    std::uint32_t expected_width, expected_height;
    bool bytes_as_they_are;
  };
  // The longer side decides, whichever it is: 2000 * 1400 / 3000 = 933.3 gives 933, and 1000 *
  // 1400 / 1600 gives 875. Only a JPEG already within the limit keeps its bytes; a small PNG keeps
  // its size but is still encoded anew, since the result has to be a JPEG.
  const Case cases[] = {
      {"large PNG", true, 3000, 2000, 1400, 933, false},
      {"small PNG", true, 300, 200, 300, 200, false},
      {"large JPEG", false, 1000, 1600, 875, 1400, false},
      {"small JPEG", false, 800, 600, 800, 600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = folder / (std::string(c.name) + (c.png ? ".png" : ".jpg"));
    const RgbImage source = testing::gradient(c.width, c.height);
    c.png ? testing::write_png(path, source) : testing::write_jpeg(path, source);
    const Artwork artwork = chapter_artwork(path);
    EXPECT_EQ(artwork.format, ImageFormat::jpeg);
    EXPECT_EQ(image_format_of(artwork.bytes), ImageFormat::jpeg);
    // Compared with the expected flag, so an unwanted re-encoding fails as well as an unwanted
    // copy.
    EXPECT_EQ(artwork.bytes == read_file_bytes(path), c.bytes_as_they_are);
    const RgbImage decoded = decode_image(artwork.bytes);
    EXPECT_EQ(decoded.width, c.expected_width);
    EXPECT_EQ(decoded.height, c.expected_height);
  }
}

TEST(ChapterArtwork, RefusesWhatIsNotAnImage) {
  TemporaryFolder folder("artwork-refused");
  struct Case {
    const char* name;
    std::string content;
  };
  // The two cut files begin with valid signatures, so recognising the format is not enough to
  // refuse them; the failure has to come from reading the image itself.
  const Case cases[] = {
      {"text.png", "not an image"},
      {"cut.jpg", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)},
      {"cut.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before it is read.
    std::ofstream(folder / c.name, std::ios::binary) << c.content;
    EXPECT_THROW(chapter_artwork(folder / c.name), std::runtime_error);
  }
  // Uses the file the loop left in the folder: a cover is also refused when its content is no
  // image.
  EXPECT_THROW(cover_artwork(folder / "text.png"), std::runtime_error);
  EXPECT_THROW(chapter_artwork(folder / "missing.png"), std::runtime_error);
}

// At 3000 pixels a side this image is well over the 1400 that chapter images are held to, yet a
// cover must come back byte for byte.
TEST(CoverArtwork, KeepsTheBytesAndTakesTheFormatFromTheContent) {
  TemporaryFolder folder("cover");
  const auto path = folder / "cover.jpg";  // a PNG, whatever its name says
  testing::write_png(path, testing::gradient(3000, 3000));
  const Artwork cover = cover_artwork(path);
  EXPECT_EQ(cover.format, ImageFormat::png);
  EXPECT_EQ(cover.bytes, read_file_bytes(path));
}

}  // namespace
}  // namespace orvo

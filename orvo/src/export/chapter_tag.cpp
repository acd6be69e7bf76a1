/*
 * Adds chapter marks to an existing MP3 file through TagLib: a table of contents listing element
 * IDs, then one chapter frame per ID with its title and times. The table and the frames meet only
 * through these IDs, so both loops must build the same CH1, CH2 and so on. Nothing reaches the
 * file before the final save.
 */
#include "export/chapter_tag.h"

#include <taglib/chapterframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace orvo {

namespace {

// The CTOC entry count is one byte.
constexpr std::size_t max_chapters = 255;

// Clamped before the cast, because converting a double outside the range of unsigned int is
// undefined. NaN becomes 0, and 1.2346 s becomes 1235 ms.
unsigned int milliseconds(double seconds) {
  const double rounded = std::round(seconds * 1000.0);
  return static_cast<unsigned int>(
      std::clamp(std::isnan(rounded) ? 0.0 : rounded, 0.0, 4294967295.0));
}

}  // namespace

void write_chapter_tag(const std::filesystem::path& mp3, const ChapterSequence& chapters) {
  if (chapters.entries().empty()) {
    throw std::runtime_error("can't create Tag from an empty ChapterSequence");
  }
  TagLib::MPEG::File file(mp3.c_str());
  if (!file.isValid()) {
    throw std::runtime_error("unable to open '" + mp3.string() + "' to write its chapters");
  }
  TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
  const std::size_t count = std::min(chapters.entries().size(), max_chapters);

  TagLib::ByteVectorList children;
  for (std::size_t n = 1; n <= count; ++n) {
    children.append(TagLib::ByteVector(("CH" + std::to_string(n)).c_str()));
  }
  auto* table = new TagLib::ID3v2::TableOfContentsFrame("TOC", children);
  table->setIsTopLevel(true);
  table->setIsOrdered(true);
  // The tag owns added frames and deletes them, so they are not freed here.
  tag->addFrame(table);

  for (std::size_t n = 1; n <= count; ++n) {
    const ChapterEntry& entry = chapters.entries()[n - 1];
    // ID3v2.3 has no UTF-8 text, hence UTF-16.
    auto* title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF16);
    title->setText(TagLib::String(entry.title, TagLib::String::UTF8));
    auto* chapter = new TagLib::ID3v2::ChapterFrame(
        TagLib::ByteVector(("CH" + std::to_string(n)).c_str()), milliseconds(entry.start_time),
        milliseconds(entry.end_time), 0xFFFFFFFF, 0xFFFFFFFF);
    chapter->addEmbeddedFrame(title);
    tag->addFrame(chapter);
  }
  if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3)) {
    throw std::runtime_error("unable to write the chapter tag into '" + mp3.string() + "'");
  }
}

}  // namespace orvo

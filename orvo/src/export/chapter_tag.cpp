/*
 * Writes an ID3v2.3 tag into a finished MP3 through TagLib: episode details, cover, and a table of
 * contents with its chapters. write_mp3_tag checks that there is something to write, opens the
 * file, lets the two add_ functions fill the tag in memory, and saves it in one go. The encoder
 * must have closed the MP3 first. Images arrive already read in TagArtwork, whose chapter list
 * runs parallel to the chapter entries.
 */
#include "export/chapter_tag.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/urllinkframe.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

#include "orvo/export/export_checks.h"

namespace orvo {

namespace {

// ID3 chapter times are 32-bit milliseconds: 12.3456 s gives 12346. NaN becomes 0 and anything out
// of range goes to the nearest end, since converting such a double to unsigned int is undefined.
unsigned int milliseconds(double seconds) {
  const double rounded = std::round(seconds * 1000.0);
  return static_cast<unsigned int>(
      std::clamp(std::isnan(rounded) ? 0.0 : rounded, 0.0, 4294967295.0));
}

// TagLib reads a std::string as Latin-1 unless told otherwise, which would turn "é" into two
// characters.
TagLib::String utf8(const std::string& text) {
  return TagLib::String(text, TagLib::String::UTF8);
}

TagLib::ID3v2::Frame* text_frame(const char* id, const std::string& text) {
  auto* frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF16);
  frame->setText(utf8(text));
  return frame;
}

TagLib::ID3v2::Frame* picture_frame(const Artwork& artwork,
                                    TagLib::ID3v2::AttachedPictureFrame::Type type) {
  auto* frame = new TagLib::ID3v2::AttachedPictureFrame();
  frame->setTextEncoding(TagLib::String::Latin1);
  frame->setMimeType(mime_type_of(artwork.format));
  frame->setType(type);
  frame->setPicture(TagLib::ByteVector(reinterpret_cast<const char*>(artwork.bytes.data()),
                                       static_cast<unsigned int>(artwork.bytes.size())));
  return frame;
}

// COMM's language field: a three-letter code as given, otherwise English.
TagLib::ByteVector comment_language(const std::string& language) {
  // "DEU" gives "deu"; a two-letter "en" fails the size test and gives "eng". The field has
  // exactly three bytes.
  if (language.size() == 3 && std::all_of(language.begin(), language.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) != 0;
      })) {
    std::string lower = language;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    return TagLib::ByteVector(lower.c_str(), 3);
  }
  return TagLib::ByteVector("eng", 3);
}

void add_episode_frames(TagLib::ID3v2::Tag& tag, const EpisodeTag& episode,
                        const std::optional<Artwork>& cover) {
  // The show's name serves as both artist and album. TYER is the year frame of v2.3, the version
  // the tag is saved in.
  const std::pair<const char*, const std::string*> texts[] = {
      {"TIT2", &episode.title},          {"TPE1", &episode.show},   {"TALB", &episode.show},
      {"TRCK", &episode.episode_number}, {"TPOS", &episode.season}, {"TYER", &episode.year},
      {"TLAN", &episode.language}};
  for (const auto& [id, text] : texts) {
    if (!text->empty()) {
      tag.addFrame(text_frame(id, *text));
    }
  }
  if (!episode.genre.empty()) {
    tag.addFrame(text_frame("TCON", episode.genre));
  } else if (episode.has_text()) {
    tag.addFrame(text_frame("TCON", "Podcast"));
  }
  if (!episode.description.empty()) {
    auto* comment = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF16);
    comment->setLanguage(comment_language(episode.language));
    comment->setDescription(TagLib::String());
    comment->setText(utf8(episode.description));
    tag.addFrame(comment);
  }
  if (cover) {
    tag.addFrame(picture_frame(*cover, TagLib::ID3v2::AttachedPictureFrame::FrontCover));
  }
}

void add_chapter_frames(TagLib::ID3v2::Tag& tag, const ChapterSequence& chapters,
                        const TagArtwork& artwork) {
  // Chapters past the limit get neither a table entry nor a frame. CTOC stores its child count in
  // one byte, so the limit can't go above 255.
  const std::size_t count = std::min(chapters.entries().size(), most_listed_chapters);
  TagLib::ByteVectorList children;
  for (std::size_t n = 1; n <= count; ++n) {
    // These IDs must match those of the chapter frames below, as readers find the chapters through
    // them.
    children.append(TagLib::ByteVector(("CH" + std::to_string(n)).c_str()));
  }
  auto* table = new TagLib::ID3v2::TableOfContentsFrame("TOC", children);
  table->setIsTopLevel(true);
  table->setIsOrdered(true);
  tag.addFrame(table);

  for (std::size_t n = 1; n <= count; ++n) {
    const ChapterEntry& entry = chapters.entries()[n - 1];
    // The last two arguments are byte offsets; all ones tells readers to ignore them and use the
    // times.
    auto* chapter = new TagLib::ID3v2::ChapterFrame(
        TagLib::ByteVector(("CH" + std::to_string(n)).c_str()), milliseconds(entry.start_time),
        milliseconds(entry.end_time), 0xFFFFFFFF, 0xFFFFFFFF);
    chapter->addEmbeddedFrame(text_frame("TIT2", entry.title));
    if (!entry.url.empty()) {
      auto* link = new TagLib::ID3v2::UserUrlLinkFrame(TagLib::String::Latin1);
      link->setDescription(TagLib::String());
      link->setUrl(utf8(entry.url));
      chapter->addEmbeddedFrame(link);
    }
    // The list is empty when no artwork was read, and an entry without a usable image holds
    // nullopt to keep its place.
    if (n - 1 < artwork.chapters.size() && artwork.chapters[n - 1]) {
      chapter->addEmbeddedFrame(
          picture_frame(*artwork.chapters[n - 1], TagLib::ID3v2::AttachedPictureFrame::Other));
    }
    tag.addFrame(chapter);
  }
}

}  // namespace

// Either pointer may be null. The exporter also asks this after a failed write, to tell a real
// error from having nothing to tag.
bool has_tag_content(const ChapterSequence* chapters, const EpisodeTag* episode) {
  return (chapters != nullptr && !chapters->entries().empty()) ||
         (episode != nullptr && !episode->empty());
}

void write_mp3_tag(const std::filesystem::path& mp3, const ChapterSequence* chapters,
                   const EpisodeTag* episode, const TagArtwork& artwork) {
  if (!has_tag_content(chapters, episode)) {
    throw std::runtime_error("can't create Tag from an empty ChapterSequence");
  }
  TagLib::MPEG::File file(mp3.c_str());
  if (!file.isValid()) {
    throw std::runtime_error("unable to open '" + mp3.string() + "' to write its tag");
  }
  // True creates the tag if the file has none. addFrame appends and doesn't replace, so frames
  // already there would remain beside the new ones.
  TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
  if (episode != nullptr) {
    add_episode_frames(*tag, *episode, artwork.cover);
  }
  if (chapters != nullptr && !chapters->entries().empty()) {
    add_chapter_frames(*tag, *chapters, artwork);
  }
  // StripOthers removes ID3v1 and APE tags, so no other tag can contradict this one.
  if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3)) {
    throw std::runtime_error("unable to write the tag into '" + mp3.string() + "'");
  }
}

}  // namespace orvo

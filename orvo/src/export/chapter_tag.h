#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "export/artwork.h"
#include "orvo/export/chapter_sequence.h"
#include "orvo/export/episode_tag.h"

namespace orvo {

// What goes into an MP3 file's tag beside the texts: the images as read and scaled beforehand,
// one per chapter (none where a chapter has no image or it could not be read).
struct TagArtwork {
  std::optional<Artwork> cover;
  std::vector<std::optional<Artwork>> chapters;
};

// Whether an export with these details writes an ID3 tag at all.
bool has_tag_content(const ChapterSequence* chapters, const EpisodeTag* episode);

// Writes the episode's texts and cover and the chapters into an ID3v2.3 tag at the start of an
// MP3 file, in one save: text frames in UTF-16, COMM, APIC (front cover), one CTOC frame
// (element "TOC", top-level and ordered, children CH1 … up to 255) and one CHAP frame per listed
// chapter with an embedded TIT2 title and, where set, WXXX and APIC. Throws std::runtime_error;
// "can't create Tag from an empty ChapterSequence" when there is nothing to write.
void write_mp3_tag(const std::filesystem::path& mp3, const ChapterSequence* chapters,
                   const EpisodeTag* episode, const TagArtwork& artwork);

}  // namespace orvo

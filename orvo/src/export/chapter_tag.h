#pragma once

#include <filesystem>

#include "orvo/export/chapter_sequence.h"

namespace orvo {

// Writes the chapters into an ID3v2.3 tag at the start of an MP3 file: one CTOC frame (element
// "TOC", top-level and ordered, children CH1 …) and one CHAP frame per chapter with an embedded
// TIT2 title. Throws std::runtime_error; "can't create Tag from an empty ChapterSequence" when
// there is nothing to write.
void write_chapter_tag(const std::filesystem::path& mp3, const ChapterSequence& chapters);

}  // namespace orvo

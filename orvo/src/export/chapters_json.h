#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "export/artwork.h"
#include "orvo/export/chapter_sequence.h"

namespace orvo {

// "<folder>/<name without extension>.chapters.json" for the audio file `audio`.
std::filesystem::path chapters_json_path(const std::filesystem::path& audio);
// "<name without extension>.chapter-<n>.jpg", n counting from 1: beside the chapters file.
std::string chapter_image_name(const std::filesystem::path& audio, std::size_t n);

// Writes the finalised chapters as a Podcasting 2.0 chapters file beside `audio`, with each
// chapter's image (`images`, by chapter) copied beside it and named in "img". Times are in
// seconds to the millisecond. The file appears complete or not at all: on failure whatever this
// wrote goes again. Throws std::runtime_error.
void write_chapters_json(const std::filesystem::path& audio, const ChapterSequence& chapters,
                         const std::vector<std::optional<Artwork>>& images);

}  // namespace orvo

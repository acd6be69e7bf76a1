#pragma once

#include <filesystem>
#include <string>

namespace orvo {

// The episode's texts as an export writes them: into the MP3 file's ID3v2.3 tag, or a WAV file's
// LIST/INFO chunk. All UTF-8; an empty text is left out.
struct EpisodeTag {
  std::string title;
  std::string show;
  std::string episode_number;
  std::string season;
  std::string year;
  std::string description;
  std::string genre;
  std::string language;  // an ISO 639-2 code ("eng") also names the description's language
  std::filesystem::path cover_image;  // JPEG or PNG, as it is

  bool has_text() const {
    return !title.empty() || !show.empty() || !episode_number.empty() || !season.empty() ||
           !year.empty() || !description.empty() || !genre.empty() || !language.empty();
  }
  bool empty() const { return !has_text() && cover_image.empty(); }
};

}  // namespace orvo

/*
 * Builds the JSON text for a chapter list and puts it on disk beside the audio file, along with
 * one JPEG per chapter that has an image. Images are written while the list is being built, then
 * the text goes to a hidden partial file, and a rename to the final name comes last. Every path is
 * recorded before it is written, so the catch block can delete whatever exists when a step fails.
 */
#include "export/chapters_json.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orvo {

namespace {

// The result is still in seconds, only rounded: 1.23456 becomes 1234.56, then 1235, then 1.235.
double to_milliseconds(double seconds) {
  return std::round(seconds * 1000.0) / 1000.0;
}

void write_file(const std::filesystem::path& path, const char* data, std::size_t size) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(data, static_cast<std::streamsize>(size));
  // Closing comes before the test because buffered data may only reach the disk here; a failed
  // open or write also leaves the stream in a failed state.
  file.close();
  if (!file) {
    throw std::runtime_error("unable to write '" + path.string() + "'");
  }
}

}  // namespace

std::filesystem::path chapters_json_path(const std::filesystem::path& audio) {
  return audio.parent_path() / (audio.stem().string() + ".chapters.json");
}

std::string chapter_image_name(const std::filesystem::path& audio, std::size_t n) {
  return audio.stem().string() + ".chapter-" + std::to_string(n) + ".jpg";
}

void write_chapters_json(const std::filesystem::path& audio, const ChapterSequence& chapters,
                         const std::vector<std::optional<Artwork>>& images) {
  const std::filesystem::path target = chapters_json_path(audio);
  const std::filesystem::path partial =
      target.parent_path() / ("." + target.filename().string() + ".partial");
  std::vector<std::filesystem::path> written;
  try {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < chapters.entries().size(); ++i) {
      const ChapterEntry& entry = chapters.entries()[i];
      // The ordered type keeps keys as inserted, so startTime comes first and endTime last.
      nlohmann::ordered_json chapter = {{"startTime", to_milliseconds(entry.start_time)},
                                        {"title", entry.title}};
      if (!entry.url.empty()) {
        chapter["url"] = entry.url;
      }
      // The list of images may be shorter than the chapters; those beyond its end get no "img".
      if (i < images.size() && images[i]) {
        const std::string name = chapter_image_name(audio, i + 1);
        written.push_back(audio.parent_path() / name);
        write_file(written.back(), reinterpret_cast<const char*>(images[i]->bytes.data()),
                   images[i]->bytes.size());
        chapter["img"] = name;
      }
      chapter["endTime"] = to_milliseconds(entry.end_time);
      list.push_back(std::move(chapter));
    }
    const std::string text =
        nlohmann::ordered_json{{"version", "1.2.0"}, {"chapters", std::move(list)}}.dump(2) + "\n";
    written.push_back(partial);
    write_file(partial, text.data(), text.size());
    std::filesystem::rename(partial, target);
  } catch (const std::exception& error) {
    for (const auto& path : written) {
      // The error_code overload keeps a failed removal from throwing, which would hide the
      // original error.
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
    throw std::runtime_error(std::string("unable to write the chapters file: ") + error.what());
  }
}

}  // namespace orvo

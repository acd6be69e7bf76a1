#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orvo {

struct ChapterEntry {
  std::string title;  // UTF-8
  double start_time = 0.0;
  double end_time = 0.0;        // equals start_time until the sequence is finalised
  std::string url;              // empty for none
  std::filesystem::path image;  // JPEG or PNG; empty for none
};

// The project's chapters as the export writes them into the MP3 file's tag.
class ChapterSequence {
 public:
  void add_chapter(std::string title, double start, std::string url = {},
                   std::filesystem::path image = {}) {
    entries_.push_back({std::move(title), start, start, std::move(url), std::move(image)});
  }
  // Sorts by start, drops chapters that start after `length`, and ends each chapter where the
  // next one starts (the last at `length`).
  void finalise(double length);
  const std::vector<ChapterEntry>& entries() const { return entries_; }

 private:
  std::vector<ChapterEntry> entries_;
};

}  // namespace orvo

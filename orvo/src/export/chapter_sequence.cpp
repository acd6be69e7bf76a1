/*
 * Puts chapters in start order, drops those past the end and closes each at the next start: starts
 * 0, 12, 5 with length 10 become 0–5 and 5–10.
 */
#include "orvo/export/chapter_sequence.h"

#include <algorithm>

namespace orvo {

void ChapterSequence::finalise(double length) {
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const auto& a, const auto& b) { return a.start_time < b.start_time; });
  std::erase_if(entries_,
                [length](const ChapterEntry& entry) { return entry.start_time > length; });
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    entries_[i].end_time = i + 1 < entries_.size() ? entries_[i + 1].start_time : length;
  }
}

}  // namespace orvo

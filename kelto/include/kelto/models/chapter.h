#pragma once

#include <string>
#include <variant>
#include <vector>

#include "kelto/models/ids.h"

namespace kelto::models {

namespace chapter_state {
struct Title {
  std::string value{};
  friend bool operator==(const Title&, const Title&) = default;
};
struct FromSec {
  double value{};
  friend bool operator==(const FromSec&, const FromSec&) = default;
};
struct Url {
  std::string value{};
  friend bool operator==(const Url&, const Url&) = default;
};
struct Image {
  std::string value{};
  friend bool operator==(const Image&, const Image&) = default;
};
}  // namespace chapter_state

// A change to a chapter that goes through the undo history.
using ChapterState = std::variant<chapter_state::Title, chapter_state::FromSec, chapter_state::Url,
                                  chapter_state::Image>;

struct Chapter {
  ChapterId id{};
  std::string title = "Untitled Chapter";
  double from_sec = 0.0;
  // A link and a picture (a file path) shown with the chapter; empty when unset.
  std::string url{};
  std::string image{};
  bool is_selected = false;

  void reset_status() { is_selected = false; }

  // Sets each state in order and answers the previous values in the same order.
  std::vector<ChapterState> apply(const std::vector<ChapterState>& states);

  friend bool operator==(const Chapter&, const Chapter&) = default;
};

}  // namespace kelto::models

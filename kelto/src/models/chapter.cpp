/*
 * Applies a list of changes to a chapter and answers the values they replaced, in the same form,
 * so that the answer can itself be applied to go back.
 */
#include "kelto/models/chapter.h"

#include <utility>

#include "halvory/overloaded.h"

namespace kelto::models {

// Each answer holds the value from just before its own state. With the title "A", the states "B"
// and "C" answer "A" and "B", so a list that names a field twice is undone from its last answer to
// its first.
std::vector<ChapterState> Chapter::apply(const std::vector<ChapterState>& states) {
  std::vector<ChapterState> previous;
  previous.reserve(states.size());
  for (const ChapterState& state : states) {
    previous.push_back(std::visit(halvory::overloaded{
                                      [this](const chapter_state::Title& s) -> ChapterState {
                                        // The exchange stores the new title and hands back the old
                                        // one in one step.
                                        return chapter_state::Title{std::exchange(title, s.value)};
                                      },
                                      [this](const chapter_state::FromSec& s) -> ChapterState {
                                        return chapter_state::FromSec{
                                            std::exchange(from_sec, s.value)};
                                      },
                                      [this](const chapter_state::Url& s) -> ChapterState {
                                        return chapter_state::Url{std::exchange(url, s.value)};
                                      },
                                      [this](const chapter_state::Image& s) -> ChapterState {
                                        return chapter_state::Image{std::exchange(image, s.value)};
                                      },
                                  },
                                  state));
  }
  return previous;
}

}  // namespace kelto::models

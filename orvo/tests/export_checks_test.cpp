// The warnings an export answers before it starts.

#include "orvo/export/export_checks.h"

#include <gtest/gtest.h>

#include <set>

namespace orvo {
namespace {

TEST(ClockText, ShowsMinutesSecondsAndMilliseconds) {
  // Rounding to whole milliseconds comes before the split into fields: 599.9996 s becomes 600000
  // ms and carries over to 10:00.000, where splitting first would give 9:60.000. 3723.5 s is 3600
  // + 120 + 3.5, which adds an hours field and pads the minutes to two digits. A negative time
  // shows as zero.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0:00.000"},       {5.0, "0:05.000"},       {65.4321, "1:05.432"},
      {599.9996, "10:00.000"}, {3723.5, "1:02:03.500"}, {-1.0, "0:00.000"},
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(clock_text(seconds), text) << seconds;
  }
}

struct Chapter {
  const char* title;
  double start;
  const char* image = "";
};

// The finalise call has to follow the last add_chapter, and it takes the same length that the test
// hands to export_warnings.
ChapterSequence sequence_of(const std::vector<Chapter>& chapters, double length) {
  ChapterSequence sequence;
  for (const Chapter& c : chapters) {
    sequence.add_chapter(c.title, c.start, "", c.image);
  }
  sequence.finalise(length);
  return sequence;
}

TEST(ExportWarnings, NameWhatTheExportCannotDoAsAsked) {
  EpisodeTag with_cover;
  with_cover.title = "Episode";
  with_cover.cover_image = "/covers/missing.png";
  EpisodeTag with_present_cover;
  with_present_cover.cover_image = "/covers/here.png";
  std::vector<Chapter> many;
  // One chapter more than the 255 that the table of contents lists. They are 10 s apart and the
  // case is 2560 s long, so the last one runs from 2550 to 2560. Each lasts exactly 10 s, which
  // does not count as short, and the only warning left is the one about the count.
  for (int n = 0; n < 256; ++n) {
    many.push_back({"c", n * 10.0});
  }
  struct Case {
    const char* name;
    std::vector<Chapter> chapters;
    double length;
    ExportCheckOptions options;
    // In the order export_warnings gives them, since whole vectors are compared: an extra, absent
    // or reordered warning fails the case.
    std::vector<std::string> warnings;
  };
  // A chapter's length runs to the next start, and for the last one to the end of the episode:
  // "Ad" lasts 35.5 - 30 = 5.5 s and "Bye" 60 - 55 = 5 s.
  const Case cases[] = {
      {"none", {{"Intro", 0.0}, {"Talk", 20.0}, {"Outro", 40.0}}, 60.0, {true, true, nullptr}, {}},
      {"no chapters in a WAV file", {}, 60.0, {false, false, nullptr}, {}},
      {"late first chapter",
       {{"Intro", 5.0}, {"Talk", 20.0}},
       60.0,
       {},
       {"The first chapter starts at 0:05.000, not at the beginning."}},
      {"short chapters, the last one included",
       {{"Intro", 0.0}, {"Ad", 30.0}, {"Talk", 35.5}, {"Bye", 55.0}},
       60.0,
       {},
       {"The chapter \"Ad\" at 0:30.000 lasts 0:05.500, less than 10 seconds.",
        "The chapter \"Bye\" at 0:55.000 lasts 0:05.000, less than 10 seconds."}},
      {"a WAV file without a chapters file writes no chapters",
       {{"Intro", 5.0}, {"Ad", 30.0}},
       40.0,
       {false, false, nullptr},
       {}},
      {"too few chapters for the chapters file",
       {{"Intro", 0.0}, {"Talk", 20.0}},
       60.0,
       {false, true, nullptr},
       {"The chapters file lists 2 chapters; podcast apps show a chapter list from 3 chapters "
        "on."}},
      {"no chapters for the chapters file",
       {},
       60.0,
       {true, true, nullptr},
       {"The chapters file lists 0 chapters; podcast apps show a chapter list from 3 chapters "
        "on."}},
      {"more than the table of contents holds",
       many,
       2560.0,
       {},
       {"There are 256 chapters; the MP3 file's table of contents lists only the first 255."}},
      {"missing images",
       {{"Intro", 0.0, "/images/intro.png"}, {"Talk", 20.0, "/images/here.jpg"}},
       60.0,
       {true, false, &with_cover},
       {"The cover image /covers/missing.png is missing; the export leaves it out.",
        "The image of the chapter \"Intro\", /images/intro.png, is missing; the export leaves it "
        "out."}},
      {"a WAV file takes no cover", {}, 60.0, {false, false, &with_cover}, {}},
      {"present images",
       {{"Intro", 0.0, "/images/here.jpg"}},
       60.0,
       {true, false, &with_present_cover},
       {}},
  };
  // Takes the place of the disk: the check asks the predicate whether an image exists, so the test
  // needs no real files.
  const std::set<std::filesystem::path> present = {"/covers/here.png", "/images/here.jpg"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(export_warnings(sequence_of(c.chapters, c.length), c.length, c.options,
                              [&](const std::filesystem::path& p) { return present.contains(p); }),
              c.warnings);
  }
}

}  // namespace
}  // namespace orvo

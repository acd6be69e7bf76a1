// The recent-projects list through the C interface.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kelto.h"

namespace {

// Each test drives one controller through the C calls and checks the list from two sides: what the
// count and copy calls return, and the exact bytes on disk. The fixture sets the cache path before
// any query, because the first count reads the file; tests that plant file contents do so before
// that first query. Later changes are saved as they are made, so the file can be compared right
// after a call. Load and save failures show up as text on stdout, which the tests capture.
class RecentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name give each test its own folder, so tests run in parallel
    // processes don't overwrite each other's list.
    folder = std::filesystem::temp_directory_path() /
             ("halvory-recent-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    // The data folder is not created here, so a test that saves without making it also checks that
    // saving creates the missing parent.
    file = folder / "data" / "halvory_recent_files.txt";
    controller = kelto_controller_create();
    kelto_recent_files_set_cache_file_path(controller, file.c_str());
  }
  void TearDown() override {
    kelto_controller_destroy(controller);
    std::filesystem::remove_all(folder);
  }

  std::vector<std::string> entries() {
    std::vector<std::string> result;
    const uint64_t count = kelto_recent_files_number_of_entries(controller);
    for (uint64_t i = 0; i < count; ++i) {
      // The caller owns each returned string; emplace_back copies the text before it is released.
      char* entry = kelto_recent_files_copy_entry_at_index(controller, i);
      result.emplace_back(entry);
      kelto_c_string_release(entry);
    }
    return result;
  }
  std::string file_text() {
    std::ifstream in(file);
    // Reads every byte without skipping whitespace, so layout counts in comparisons; a file that
    // cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The first count query loads the list; a missing file is reported once.
  void load_quietly() {
    ::testing::internal::CaptureStdout();
    kelto_recent_files_number_of_entries(controller);
    ::testing::internal::GetCapturedStdout();
  }

  std::filesystem::path folder;
  std::filesystem::path file;
  KeltoController* controller = nullptr;
};

TEST_F(RecentFiles, AMissingFileIsAFirstRunNotAnErrorAndAnUnreadableOneIsReportedOnce) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(kelto_recent_files_number_of_entries(controller), 0u);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

  // A second controller is needed because the fixture's one has already done its load.
  KeltoController* unreadable = kelto_controller_create();
  std::filesystem::create_directories(file);  // a folder where the file should be
  kelto_recent_files_set_cache_file_path(unreadable, file.c_str());
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(kelto_recent_files_number_of_entries(unreadable), 0u);
  EXPECT_EQ(kelto_recent_files_number_of_entries(unreadable), 0u);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  kelto_controller_destroy(unreadable);
  EXPECT_EQ(printed.rfind("[Error] failed to load recent files list ", 0), 0u) << printed;
  // Searching from position 1 skips the report matched at position 0, so a second one from the
  // repeated count would be found.
  EXPECT_EQ(printed.find("[Error]", 1), std::string::npos);
}

TEST_F(RecentFiles, InsertingMovesAnEntryToTheFrontAndSavesPretty) {
  load_quietly();
  for (const char* path : {"/p/a.halvory", "/p/b.halvory", "/p/c.halvory"}) {
    kelto_recent_files_insert_or_update_entry(controller, path);
  }
  kelto_recent_files_insert_or_update_entry(controller, "/p/a.halvory");   // third: moves up
  kelto_recent_files_insert_or_update_entry(controller, "/p//a.halvory");  // another spelling
  // The first three inserts leave c, b, a; inserting a again gives a, c, b. The double slash then
  // adds a fourth entry, as paths are compared as text and not normalised.
  EXPECT_EQ(entries(), (std::vector<std::string>{"/p//a.halvory", "/p/a.halvory", "/p/c.halvory",
                                                 "/p/b.halvory"}));
  EXPECT_EQ(
      file_text(),
      "[\n  \"/p//a.halvory\",\n  \"/p/a.halvory\",\n  \"/p/c.halvory\",\n  \"/p/b.halvory\"\n]");

  // With four entries, index 4 is one past the end: the result is an empty string, not null, and
  // is released like the others.
  char* past_end = kelto_recent_files_copy_entry_at_index(controller, 4);
  EXPECT_STREQ(past_end, "");
  kelto_c_string_release(past_end);
}

TEST_F(RecentFiles, KeepsTheTenMostRecent) {
  load_quietly();
  // Eleven inserts, 0 to 10, exceed the limit by one, so /p/0 drops off the back and /p/1 becomes
  // the oldest.
  for (int i = 0; i < 11; ++i) {
    kelto_recent_files_insert_or_update_entry(controller, ("/p/" + std::to_string(i)).c_str());
  }
  const auto listed = entries();
  ASSERT_EQ(listed.size(), 10u);
  EXPECT_EQ(listed.front(), "/p/10");
  EXPECT_EQ(listed.back(), "/p/1");

  // A fresh controller has only the file to read, so its count shows that the ten entries were
  // saved.
  KeltoController* reopened = kelto_controller_create();
  kelto_recent_files_set_cache_file_path(reopened, file.c_str());
  EXPECT_EQ(kelto_recent_files_number_of_entries(reopened), 10u);
  kelto_controller_destroy(reopened);
}

TEST_F(RecentFiles, AnObjectInsteadOfAnArrayIsALoadFailureAndTheNextChangeOverwrites) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << R"({"a": 1})";
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(kelto_recent_files_number_of_entries(controller), 0u);
  EXPECT_NE(
      ::testing::internal::GetCapturedStdout().find("[Error] failed to load recent files list"),
      std::string::npos);
  kelto_recent_files_insert_or_update_entry(controller, "/p/x.halvory");
  EXPECT_EQ(file_text(), "[\n  \"/p/x.halvory\"\n]");
}

TEST_F(RecentFiles, DeletingAnUnknownPathLeavesTheFileAlone) {
  std::filesystem::create_directories(file.parent_path());
  // Written without spaces or line breaks, unlike the controller's own layout, so even a save of
  // the same two entries would change the text.
  std::ofstream(file) << "[\"/p/a\",\"/p/b\"]";
  EXPECT_EQ(entries(), (std::vector<std::string>{"/p/a", "/p/b"}));
  kelto_recent_files_delete_entry(controller, "/p/zzz");
  EXPECT_EQ(file_text(), "[\"/p/a\",\"/p/b\"]");
  kelto_recent_files_delete_entry(controller, "/p/a");
  EXPECT_EQ(file_text(), "[\n  \"/p/b\"\n]");
  kelto_recent_files_insert_or_update_entry(controller, "bad \xff path");  // ignored
  kelto_recent_files_clear_all_entries(controller);
  EXPECT_EQ(file_text(), "[]");
  EXPECT_TRUE(entries().empty());
}

TEST_F(RecentFiles, SaveFailuresAreLoggedAndTheListKeepsTheChange) {
  load_quietly();
  // The path is emptied only after the load, so the captured output holds the save failure alone.
  kelto_recent_files_set_cache_file_path(controller, "");
  ::testing::internal::CaptureStdout();
  kelto_recent_files_insert_or_update_entry(controller, "/p/a");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[Error] failed to save recent files list unable to get parent dir of ''\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"/p/a"}));
}

}  // namespace

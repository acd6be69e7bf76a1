// The tests' JACK server over the state that servers of other tests leave behind.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixture_files.h"
#include "jack_server.h"

namespace halvory::testing {
namespace {

namespace fs = std::filesystem;

// JACK's metadata store as two servers starting and stopping side by side can leave it: the
// files of a running server's store, one of them still empty. A server that maps it dies of
// SIGBUS, and so would every later one.
TEST(JackServer, StartsOverAHalfMadeMetadataStore) {
  const fs::path store = "/dev/shm/jack_db-" + std::to_string(::getuid());
  const TemporaryFolder saved("jack-metadata-store");
  {
    JackServer first;
    ASSERT_TRUE(first.running());
    ASSERT_TRUE(fs::exists(store / "__db.002"));
    fs::copy(store, saved / "store", fs::copy_options::recursive);
  }
  ASSERT_FALSE(fs::exists(store)) << "a server takes its store with it when it ends";
  fs::copy(saved / "store", store, fs::copy_options::recursive);
  fs::resize_file(store / "__db.002", 0);

  const JackServer second;
  EXPECT_TRUE(second.running());
}

}  // namespace
}  // namespace halvory::testing

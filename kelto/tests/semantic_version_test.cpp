/*
 * Checks parsing, ordering and printing of semantic versions. Each comparison goes through v(),
 * which parses the text and reports a failure there, so a bad literal shows up as a parse error
 * and not only as a wrong order.
 */
#include "kelto/controllers/semantic_version.h"

#include <gtest/gtest.h>

namespace kelto::controllers {
namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
// parse, 0.0.0 lets the test carry on.
SemanticVersion v(std::string_view text) {
  auto version = SemanticVersion::parse(text);
  EXPECT_TRUE(version.has_value()) << text;
  return version.value_or(SemanticVersion(0, 0, 0));
}

TEST(SemanticVersion, FollowsTheStandardsPrecedenceExamples) {
  const char* ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                             "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                             "1.0.0-rc.1",  "1.0.0",         "2.0.0",
                             "2.1.0",       "2.1.1",         "10.0.0"};
  // Compares neighbours only, so the bound is i + 1 to keep the second index inside the array.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
  }
  EXPECT_GT(v("0.5.0-beta"), v("0.4.9"));
  EXPECT_LT(v("0.5.0-beta"), v("0.5.0"));
}

TEST(SemanticVersion, BuildMetadataOnlyBreaksTies) {
  EXPECT_LT(v("1.0.0"), v("1.0.0+build"));
  // Numeric build parts compare as numbers: 2 is below 10, although text order would put "10"
  // first.
  EXPECT_LT(v("1.0.0+2"), v("1.0.0+10"));
  EXPECT_LT(v("1.0.0+10"), v("1.0.0+a"));
  // The pre-release part decides before build metadata is looked at, so zzz against aaa does not
  // matter here.
  EXPECT_LT(v("1.0.0-rc.1+zzz"), v("1.0.0+aaa"));
  EXPECT_LT(v("1.0.0+01"), v("1.0.0+1"));  // distinct texts never compare equal
  EXPECT_EQ(v("1.0.0+exp.sha.5114f85"), v("1.0.0+exp.sha.5114f85"));
}

TEST(SemanticVersion, PrintsWhatItParsed) {
  // The last text holds the largest unsigned 64-bit value, which must survive the round trip; one
  // more is rejected in the next test.
  for (const char* text : {"0.4.0", "1.0.0-alpha.1", "1.0.0-x-y.7+build.001",
                           "1.0.0+20130313144700", "18446744073709551615.0.0"}) {
    EXPECT_EQ(v(text).to_string(), text);
  }
}

TEST(SemanticVersion, RejectsTextThatIsNotAVersion) {
  for (const char* text : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.02.0", "1.0.0-01", "1.0.0-",
                           "1.0.0+", "1.0.0-alpha..1", "1.0.0+a..b", "a.b.c", "-1.0.0",
                           "1.0.0-al!pha", "v1.0.0", " 1.0.0", "18446744073709551616.0.0"}) {
    EXPECT_FALSE(SemanticVersion::parse(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace kelto::controllers

/*
 * Compares JsonWriter with nlohmann's dump byte for byte in both layouts, then checks that doubles
 * survive a round trip and that malformed UTF-8 throws. The writer is driven as a stream: begin
 * and end calls come in pairs, each value inside an object follows its key, and take() hands over
 * the finished text.
 */
#include "models/json_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <nlohmann/json.hpp>

namespace kelto::models {
namespace {

using Json = nlohmann::ordered_json;

// Includes negative zero, the smallest and largest finite doubles, a sum that is not exactly 0.3,
// and powers of ten on both sides of the switch to exponent notation.
const double numbers[] = {0.0,       -0.0,        1.0,    24.0,  0.003,  0.1 + 0.2,
                          1e6,       123456.5,    1e15,   1e16,  1e17,   1e22,
                          1e-4,      1e-5,        2.5e-7, -3.75, 5e-324, 1.7976931348623157e308,
                          1.0 / 3.0, 4294967296.0};
const std::string texts[] = {"",
                             "plain",
                             "quote \" and \\ backslash",
                             "tab\tnew\nline\r",
                             "bell \x07 and \x1f",
                             "Café ☕ 🎙",
                             "\x7f"};

// The same document written by JsonWriter and by nlohmann's own dump must agree to the byte.
TEST(JsonWriter, MatchesTheReferenceLayoutInBothForms) {
  for (JsonLayout layout : {JsonLayout::Pretty, JsonLayout::Compact}) {
    JsonWriter out(layout);
    // ordered_json keeps keys in insertion order, so the expected document has to be filled in the
    // same order as the writer calls.
    Json expected = Json::object();
    out.begin_object();
    out.key("numbers");
    out.begin_array();
    for (double n : numbers) {
      out.number(n);
      expected["numbers"].push_back(n);
    }
    out.end_array();
    out.key("texts");
    out.begin_object();
    for (std::size_t i = 0; i < std::size(texts); ++i) {
      out.key(std::to_string(i));
      out.string(texts[i]);
      expected["texts"][std::to_string(i)] = texts[i];
    }
    out.end_object();
    out.key("empty object");
    out.begin_object();
    out.end_object();
    out.key("empty array");
    out.begin_array();
    out.end_array();
    out.key("nested");
    out.begin_array();
    out.begin_object();
    out.key("u");
    out.unsigned_integer(std::numeric_limits<std::uint64_t>::max());
    out.key("i");
    out.integer(std::numeric_limits<std::int64_t>::min());
    out.key("b");
    out.boolean(false);
    out.key("n");
    out.null();
    out.end_object();
    out.end_array();
    out.end_object();
    expected["empty object"] = Json::object();
    expected["empty array"] = Json::array();
    expected["nested"] = Json::array({Json{{"u", std::numeric_limits<std::uint64_t>::max()},
                                           {"i", std::numeric_limits<std::int64_t>::min()},
                                           {"b", false},
                                           {"n", nullptr}}});

    // An indent of 2 gives the pretty form, and -1 puts everything on one line without spaces.
    EXPECT_EQ(out.take(), expected.dump(layout == JsonLayout::Pretty ? 2 : -1));
  }
}

TEST(JsonWriter, NumbersReadBackExactlyAndNonFiniteOnesAreNull) {
  for (double n : numbers) {
    JsonWriter out(JsonLayout::Compact);
    out.number(n);
    const std::string text = out.take();
    // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(Json::parse(text).get<double>()),
              std::bit_cast<std::uint64_t>(n))
        << text;
  }
  // JSON has no notation for NaN or infinity.
  for (double n :
       {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
    JsonWriter out(JsonLayout::Compact);
    out.number(n);
    EXPECT_EQ(out.take(), "null");
  }
}

TEST(JsonWriter, RejectsTextThatIsNotUtf8) {
  // Covers an invalid byte, overlong forms, a truncated sequence, an encoded surrogate, a code
  // point above U+10FFFF, and a stray continuation byte after valid text.
  for (std::string_view bad : {"\xff", "\xc0\xaf", "\xe2\x82", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                               "ok\x80", "\xf0\x8f\xbf\xbf"}) {
    JsonWriter out(JsonLayout::Compact);
    EXPECT_THROW(out.string(bad), ProjectFileError) << ::testing::PrintToString(bad);
  }
}

}  // namespace
}  // namespace kelto::models

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kelto/models/project_file.h"

namespace kelto::models {

// Writes JSON text straight into a string, in the layout the project file uses: either compact,
// or two-space indentation with one member or element per line and {} / [] when empty. Doubles
// get the shortest text that reads back to the same value ("1.0", "0.003", "1e+22"); non-finite
// ones are written as null. Throws ProjectFileError on text that is not valid UTF-8.
class JsonWriter {
 public:
  explicit JsonWriter(JsonLayout layout) : pretty_(layout == JsonLayout::Pretty) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // Names the next value inside an object. Names are written as they are, so they must be
  // printable ASCII without quotes or backslashes, as every member name and decimal id is.
  void key(std::string_view name);

  void number(double value);
  void unsigned_integer(std::uint64_t value);
  void integer(std::int64_t value);
  void boolean(bool value);
  void string(std::string_view text);
  void null();

  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  std::string take() { return std::move(out_); }

 private:
  struct Level {
    bool is_object;
    bool empty = true;
  };

  void begin_value();
  void new_line();
  void open(char bracket, bool is_object);
  void close(char bracket);
  void quoted(std::string_view text);

  bool pretty_;
  bool after_key_ = false;
  std::vector<Level> levels_;
  std::string out_;
};

}  // namespace kelto::models

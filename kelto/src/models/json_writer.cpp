/*
 * Builds JSON text by appending to one string, with a stack of open objects and arrays deciding
 * where commas and line breaks go. Values and keys first pass through begin_value, which separates
 * them from the previous sibling unless a key was just written and its value must follow directly.
 * Each begin call needs its matching end call, because indentation is taken from the current stack
 * depth. Numbers are formatted in local buffers, and strings are escaped run by run.
 */
#include "models/json_writer.h"

#include "halvory/utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace kelto::models {

namespace {

template <typename Unsigned>
void append_unsigned(std::string& out, Unsigned value) {
  char buffer[24];
  // A 64-bit value needs at most 20 digits, so the 24-byte buffer has room and the error code is
  // not looked at.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

bool is_plain_ascii(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

// Formats the shortest round-trip digits of a finite double: plain notation for decimal
// exponents from -4 to 15, always with a fraction ("24.0"), scientific beyond ("1e+22").
void append_double(std::string& out, double value) {
  char buffer[32];
  // Requires a finite value: the scientific form then has an 'e' to split at, while infinity would
  // give just "inf". For 24 it gives "2.4e+01", so digits becomes "24", exponent 1 and n 2.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  char digits[24];
  std::size_t k = 0;
  for (char c : text.substr(0, e)) {
    if (c != '.') {
      digits[k++] = c;
    }
  }
  std::string_view exponent_text = text.substr(e + 1);
  if (exponent_text.front() == '+') {
    exponent_text.remove_prefix(1);  // from_chars reads a minus sign but no plus sign
  }
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  const auto n = exponent + 1;  // the value is 0.<digits> times ten to the n
  const auto count = static_cast<int>(k);

  // All digits sit before the point: 1500 has digits "15" and n = 4, so two zeros are added,
  // giving "1500.0". Zero arrives as "0e+00" and ends as "0.0".
  if (count <= n && n <= 15) {
    out.append(digits, k);
    out.append(static_cast<std::size_t>(n - count), '0');
    out += ".0";
  } else if (0 < n && n <= 15) {
    // 12.5 has digits "125" and n = 2, so the point goes after "12".
    out.append(digits, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits + n, k - static_cast<std::size_t>(n));
  } else if (-4 < n && n <= 0) {
    // 0.003 has the digit "3" and n = -2, hence two zeros after the point.
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out.append(digits, k);
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits + 1, k - 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) {
      out += '0';
    }
    append_unsigned(out, static_cast<unsigned>(magnitude));
  }
}

}  // namespace

void JsonWriter::new_line() {
  if (pretty_) {
    out_ += '\n';
    out_.append(levels_.size() * 2, ' ');
  }
}

void JsonWriter::begin_value() {
  // The comma and line break went out ahead of the key, so its value gets neither.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!levels_.empty()) {
    if (!levels_.back().empty) {
      out_ += ',';
    }
    levels_.back().empty = false;
    new_line();
  }
}

void JsonWriter::open(char bracket, bool is_object) {
  // Runs before the push, so the comma and indentation belong to the enclosing level.
  begin_value();
  out_ += bracket;
  levels_.push_back({is_object});
}

void JsonWriter::close(char bracket) {
  const bool was_empty = levels_.back().empty;
  // Popped before new_line, so the closing bracket lines up with the parent's indentation.
  levels_.pop_back();
  if (!was_empty) {
    new_line();
  }
  out_ += bracket;
}

void JsonWriter::begin_object() {
  open('{', true);
}
void JsonWriter::end_object() {
  close('}');
}
void JsonWriter::begin_array() {
  open('[', false);
}
void JsonWriter::end_array() {
  close(']');
}

void JsonWriter::key(std::string_view name) {
  begin_value();
  out_ += '"';
  out_ += name;
  out_ += '"';
  out_ += pretty_ ? ": " : ":";
  after_key_ = true;
}

void JsonWriter::number(double value) {
  begin_value();
  if (std::isfinite(value)) {
    append_double(out_, value);
  } else {
    out_ += "null";
  }
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
  begin_value();
  append_unsigned(out_, value);
}

void JsonWriter::integer(std::int64_t value) {
  begin_value();
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::boolean(bool value) {
  begin_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::string(std::string_view text) {
  begin_value();
  quoted(text);
}

void JsonWriter::null() {
  begin_value();
  out_ += "null";
}

void JsonWriter::quoted(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out_ += '"';
  for (std::size_t i = 0; i < text.size();) {
    // Most text is plain ASCII: copy such runs at once.
    std::size_t run = i;
    while (run < text.size() && is_plain_ascii(static_cast<unsigned char>(text[run]))) {
      ++run;
    }
    out_.append(text, i, run - i);
    i = run;
    if (i == text.size()) {
      break;
    }
    const char c = text[i];
    // Plain char may be signed, which would make bytes from 0x80 up negative and let them pass the
    // test for control characters.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out_ += "\\u00";
          out_ += hex[byte >> 4];
          out_ += hex[byte & 15];
          break;
        }
        const std::size_t length = halvory::utf8_sequence_length(text, i);
        if (length == 0) {
          throw ProjectFileError("invalid UTF-8 byte at index " + std::to_string(i) + ": 0x" +
                                 hex[byte >> 4] + hex[byte & 15]);
        }
        out_.append(text, i, length);
        i += length;
        // Resumes the for loop and skips the ++i below, as i already stands past the whole
        // sequence.
        continue;
    }
    ++i;
  }
  out_ += '"';
}

}  // namespace kelto::models

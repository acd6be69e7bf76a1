/*
 * Turns version text into a comparable value and back. Parsing peels the text from the right:
 * build metadata after the first '+', then the pre-release after the first '-' of what is left,
 * then exactly three dot-separated numbers; one bad part rejects the whole text. Comparison runs
 * from the numbers through the pre-release to the build metadata. Semantic Versioning leaves build
 * metadata out of precedence, while here it breaks ties, so "1.0.0+1" sorts before "1.0.0+2".
 */
#include "kelto/controllers/semantic_version.h"

#include <algorithm>
#include <charconv>
#include <tuple>

namespace kelto::controllers {

namespace {

bool is_digits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A numeric part: digits without a leading zero, within 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  // The size test lets a lone "0" through while "01" is refused.
  if (!is_digits(text) || (text.size() > 1 && text[0] == '0')) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The text is known to be all digits, so what can still fail is the range: 18446744073709551615
  // fits, one more does not.
  if (error != std::errc{} || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

// Keeps empty parts: "1..2" gives "1", "" and "2", and an empty text gives one empty part, which
// lets the callers reject stray dots. The parts are views into `text`, so its characters must
// outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    // On the last part `end` is npos and the count comes out far too large; substr cuts it off at
    // the end of the text.
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) {
      return parts;
    }
    start = end + 1;
  }
}

std::optional<std::vector<std::string>> parse_identifiers(std::string_view text,
                                                          bool numbers_without_leading_zero) {
  std::vector<std::string> identifiers;
  for (std::string_view part : split(text, '.')) {
    const bool leading_zero = is_digits(part) && part.size() > 1 && part[0] == '0';
    // An empty part is no identifier, so "rc..1" and a bare trailing '-' or '+' fail here. With
    // the flag set "rc.01" fails too, but "rc.0a" passes because it is not all digits.
    if (!is_identifier(part) || (numbers_without_leading_zero && leading_zero)) {
      return std::nullopt;
    }
    identifiers.emplace_back(part);
  }
  return identifiers;
}

// Numeric identifiers compare as numbers and sort before alphanumeric ones, which compare in
// ASCII order; a shorter list that is a prefix of a longer one comes first.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
  const std::size_t shared = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < shared; ++i) {
    const bool a_numeric = is_digits(a[i]);
    const bool b_numeric = is_digits(b[i]);
    if (a_numeric != b_numeric) {
      return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    if (a_numeric) {
      // Strip leading zeros (build metadata allows them), then longer means larger.
      const auto digits = [](const std::string& s) {
        // For a text of zeros the search finds nothing and answers npos; the minimum turns that
        // into the size, so substr gives an empty view instead of throwing.
        const std::size_t first = std::min(s.find_first_not_of('0'), s.size());
        return std::string_view(s).substr(first);
      };
      const auto da = digits(a[i]);
      const auto db = digits(b[i]);
      // Comparing lengths first puts "9" before "10", which a text comparison would reverse, and
      // works for numbers too long for any integer type.
      if (auto order = da.size() <=> db.size(); order != 0) {
        return order;
      }
      if (auto order = da.compare(db) <=> 0; order != 0) {
        return order;
      }
    }
    // Reached by alphanumeric pairs and by numbers of equal value. The latter are told apart by
    // their zeros, "01" before "1", so only identical text compares as equal.
    if (auto order = a[i].compare(b[i]) <=> 0; order != 0) {
      return order;
    }
  }
  return a.size() <=> b.size();
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  SemanticVersion version;
  // The '+' must be looked for first, because build metadata may contain '-': "1.0.0+a-b" has no
  // pre-release. Splitting at the first '-' afterwards keeps later ones in the pre-release, so
  // "1.0.0-rc-1" yields "rc-1".
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    auto build = parse_identifiers(text.substr(plus + 1), false);
    if (!build) {
      return std::nullopt;
    }
    version.build_ = std::move(*build);
    text = text.substr(0, plus);
  }
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    auto pre_release = parse_identifiers(text.substr(dash + 1), true);
    if (!pre_release) {
      return std::nullopt;
    }
    version.pre_release_ = std::move(*pre_release);
    text = text.substr(0, dash);
  }
  const auto core = split(text, '.');
  if (core.size() != 3) {
    return std::nullopt;
  }
  const auto major = parse_number(core[0]);
  const auto minor = parse_number(core[1]);
  const auto patch = parse_number(core[2]);
  if (!major || !minor || !patch) {
    return std::nullopt;
  }
  version.major_ = *major;
  version.minor_ = *minor;
  version.patch_ = *patch;
  return version;
}

std::string SemanticVersion::to_string() const {
  std::string text =
      std::to_string(major_) + "." + std::to_string(minor_) + "." + std::to_string(patch_);
  // An empty list adds nothing, not even its separator; otherwise the separator goes before the
  // first identifier and dots between the rest, as in "1.2.3-rc.1+5".
  const auto append = [&text](char separator, const std::vector<std::string>& identifiers) {
    for (std::size_t i = 0; i < identifiers.size(); ++i) {
      text += i == 0 ? separator : '.';
      text += identifiers[i];
    }
  };
  append('-', pre_release_);
  append('+', build_);
  return text;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto order =
          std::tie(a.major_, a.minor_, a.patch_) <=> std::tie(b.major_, b.minor_, b.patch_);
      order != 0) {
    return order;
  }
  // A version with a pre-release is lower than the same version without one.
  if (a.pre_release_.empty() != b.pre_release_.empty()) {
    // This has to be settled before the lists are compared: an empty list is a prefix of any other
    // and would sort 1.0.0 below 1.0.0-rc.
    return a.pre_release_.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (auto order = compare_identifiers(a.pre_release_, b.pre_release_); order != 0) {
    return order;
  }
  return compare_identifiers(a.build_, b.build_);
}

}  // namespace kelto::controllers

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelto {

// Reads a whole file into `text`; answers the error text on failure.
std::optional<std::string> read_file_contents(const std::filesystem::path& path, std::string& text);

// Replaces a file's contents so that the previous file survives any failure: the text goes to a
// new file in the same folder, is flushed to disk and renamed over `path`. Missing parent folders
// are created; a link is followed to the file it names. Answers the error text on failure.
std::optional<std::string> replace_file_contents(const std::filesystem::path& path,
                                                 std::string_view text);

}  // namespace kelto

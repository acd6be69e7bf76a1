#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kelto/models/data_source.h"

namespace kelto::models {

// Why a project could not be read or written. The message follows a fixed prefix in the logs.
class ProjectFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A well-formed project written by a newer version of the format.
class UnsupportedProjectVersion : public ProjectFileError {
 public:
  using ProjectFileError::ProjectFileError;
};

enum class JsonLayout { Pretty, Compact };

// The project document: every stored member in file order, maps in ascending id order. Pretty
// is the saved layout (two-space indent, no final newline). Throws ProjectFileError when a text
// is not valid UTF-8.
std::string serialise_project(const DataSource& data, JsonLayout layout);

// Reads a project document into a DataSource with its indexes rebuilt. Throws
// UnsupportedProjectVersion for a version of 2 or more and ProjectFileError for anything else
// that is not a valid project.
DataSource parse_project(std::string_view text);
DataSource read_project_file(const std::filesystem::path& path);

// Writes the pretty document next to `path` and renames it over `path`, so the previous file
// survives any failure. Creates missing parent folders. Throws ProjectFileError.
void write_project_file(const DataSource& data, const std::filesystem::path& path);

}  // namespace kelto::models

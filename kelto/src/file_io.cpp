/*
 * Reads whole files and replaces them through a temporary neighbour, so that a reader finds either
 * the old or the new contents. A replacement resolves links, creates the folder, writes and
 * flushes the temporary file, renames it over the target and finally syncs the folder; that order
 * is what protects the old file. Errors travel up as optional texts, and an empty optional means
 * success.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <utility>

namespace kelto {

namespace {

// Reads errno, so it must be called directly after the failing call, before anything else can
// change it.
std::string system_error_text(const std::string& what, const std::filesystem::path& path) {
  return what + " '" + path.string() + "': " + std::strerror(errno);
}

// An open file descriptor that closes itself.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  // The source is left at -1, so only one object closes the descriptor.
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    close();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  ~FileDescriptor() { close(); }
  int get() const { return fd_; }
  // fd_ becomes -1 before the call, which makes a second close or the destructor do nothing. The
  // result is passed on because close can report a write error that came late.
  int close() { return fd_ < 0 ? 0 : ::close(std::exchange(fd_, -1)); }

 private:
  // -1 when no descriptor is owned.
  int fd_;
};

std::optional<std::string> write_all(int fd, std::string_view text,
                                     const std::filesystem::path& path) {
  // write may take fewer bytes than offered: if 4 of 10 are written, the next turn offers the
  // remaining 6.
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    // A signal interrupted the call before anything was written, so the same bytes are offered
    // again.
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      return system_error_text("failed to write", path);
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return std::nullopt;
}

// Creates a new file beside `target` under a name no other file has.
std::optional<std::string> create_temporary_beside(const std::filesystem::path& target,
                                                   FileDescriptor& fd,
                                                   std::filesystem::path& temporary) {
  std::random_device seed;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = target;
    // "settings.json" becomes something like ".settings.json.123.tmp". It must be in the target's
    // folder because rename cannot cross file systems.
    temporary.replace_filename("." + target.filename().string() + "." + std::to_string(seed()) +
                               ".tmp");
    // O_EXCL makes the call fail on an existing name, so another file is not overwritten. Only
    // that failure is retried with a new number; any other, such as a missing permission, ends the
    // attempt at once.
    FileDescriptor created(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (created.get() >= 0) {
      fd = std::move(created);
      return std::nullopt;
    }
    if (errno != EEXIST) {
      return system_error_text("failed to create", temporary);
    }
  }
  return "failed to create a temporary file beside '" + target.string() + "'";
}

// On any error after the temporary file exists it is removed again, and the target stays as it
// was, since the rename is the last step that can fail.
std::optional<std::string> write_and_rename(const std::filesystem::path& target,
                                            std::string_view text) {
  FileDescriptor fd;
  std::filesystem::path temporary;
  if (auto error = create_temporary_beside(target, fd, temporary)) {
    return error;
  }
  auto error = write_all(fd.get(), text, temporary);
  if (!error) {
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
      ::fchmod(fd.get(), existing.st_mode & 07777);  // keep the permissions the user gave it
    }
    // The data must be on disk before the rename, or a crash could leave the target's name on an
    // incomplete file. The descriptor is closed here, not in the destructor, so that its error
    // still counts.
    if (::fsync(fd.get()) != 0 || fd.close() != 0) {
      error = system_error_text("failed to write", temporary);
    } else if (::rename(temporary.c_str(), target.c_str()) != 0) {
      error = system_error_text("failed to replace", target);
    }
  }
  if (error) {
    // A failed removal is dropped so that the caller sees the first error, the one that matters.
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
  }
  return error;
}

void sync_folder(const std::filesystem::path& folder) {
  // Syncing the folder makes the new name itself last through a crash. A bare file name has an
  // empty parent, which means the current folder.
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (fd.get() >= 0) {
    ::fsync(fd.get());  // best effort: the rename itself already happened
  }
}

}  // namespace

std::optional<std::string> read_file_contents(const std::filesystem::path& path,
                                              std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return system_error_text("failed to open", path);
  }
  std::ostringstream contents;
  // An empty file sets the fail bit on `contents`, not on `file`, so it reads as an empty text and
  // not as an error. `text` is assigned only after the checks and keeps its old value on failure.
  contents << file.rdbuf();
  if (file.bad()) {
    return system_error_text("failed to read", path);
  }
  text = std::move(contents).str();
  return std::nullopt;
}

std::optional<std::string> replace_file_contents(const std::filesystem::path& path,
                                                 std::string_view text) {
  // A path ending in a slash, such as "folder/", has no file name and is refused.
  if (path.empty() || !path.has_filename()) {
    return "unable to get parent dir of '" + path.string() + "'";
  }
  std::error_code error;
  // Renaming over a link would replace the link itself, so the file behind it becomes the target,
  // and the temporary file goes into that file's folder.
  const std::filesystem::path target = std::filesystem::is_symlink(path, error)
                                           ? std::filesystem::weakly_canonical(path, error)
                                           : path;
  if (!target.parent_path().empty()) {
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) {
      return "failed to create '" + target.parent_path().string() + "': " + error.message();
    }
  }
  if (auto failure = write_and_rename(target, text)) {
    return failure;
  }
  sync_folder(target.parent_path());
  return std::nullopt;
}

}  // namespace kelto

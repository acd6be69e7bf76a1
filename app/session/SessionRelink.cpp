// Missing audio files and relinking their clips to files found elsewhere.

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "session/ClipWalk.h"
#include "session/OwnedText.h"
#include "session/ProjectSession.h"

namespace vorrand::vexal {

namespace fs = std::filesystem;

namespace {

std::string source_of(KeltoController& model, std::uint64_t clip) {
  return owned_text(kelto_clip_get_source_audio_id(&model, clip), kelto_c_string_release);
}

// How far into its file the furthest clip of `path` reaches.
double furthest_source_end(KeltoController& model, const std::string& path) {
  // Starts at 0, so a path no clip uses needs no length at all. With clips ending at 12.5 and 40
  // seconds in the source, the result is 40.
  double end = 0;
  for_each_clip(model, [&](std::uint64_t, std::uint64_t, std::uint64_t clip) {
    if (source_of(model, clip) == path) {
      end = std::max(end, kelto_clip_get_source_region(&model, clip).to_sec);
    }
  });
  return end;
}

std::string file_name(const std::string& path) {
  return fs::path(path).filename().string();
}

// A rounding of the decoder's length must not refuse the file the clips were cut from.
constexpr double length_tolerance = 0.001;

}  // namespace

// Unreadable files that at least one clip still uses. Once the last clip of a file is deleted, the
// file is no longer reported, though it stays in `unreadable_audio_`.
std::vector<std::string> ProjectSession::MissingAudio() const {
  std::vector<std::string> used;
  for_each_clip(*controller_, [&](std::uint64_t, std::uint64_t, std::uint64_t clip) {
    used.push_back(source_of(*controller_, clip));
  });
  std::vector<std::string> missing;
  for (const std::string& path : unreadable_audio_) {
    if (std::find(used.begin(), used.end(), path) != used.end()) {
      missing.push_back(path);
    }
  }
  return missing;
}

// Unlike MissingAudio, this does not ask whether a clip uses the file; the pause search calls it
// with the source of an existing clip.
bool ProjectSession::IsAudioMissing(const std::string& path) const {
  return std::find(unreadable_audio_.begin(), unreadable_audio_.end(), path) !=
         unreadable_audio_.end();
}

// Relinks one missing file to the chosen one, which may have any name, and takes along other
// missing files found under their own names in the same folder. If "old/a.wav" is relinked to
// "new/a.wav" and "old/b.wav" is missing too, "new/b.wav" is proposed for it.
void ProjectSession::Relink(const std::string& missing, const std::string& file) {
  // The requested link must stay first: FinishRelink looks at the front one to decide whether the
  // whole relink fails.
  std::vector<edit::RelinkAudio::Link> links{{missing, file, 0}};
  const fs::path folder = fs::path(file).parent_path();
  std::error_code error;
  for (const std::string& other : MissingAudio()) {
    const fs::path candidate = folder / file_name(other);
    if (other != missing && fs::is_regular_file(candidate, error)) {
      links.push_back({other, candidate.string(), 0});
    }
  }
  StartRelink(std::move(links), true);
}

// Walks the folder and its subfolders, matching by file name alone, and stops early once nothing
// is missing. The count returned is of files found; some may still be refused when their length is
// known.
std::size_t ProjectSession::SearchMissingAudio(const std::string& folder) {
  std::vector<std::string> missing = MissingAudio();
  std::vector<edit::RelinkAudio::Link> links;
  std::error_code error;
  for (fs::recursive_directory_iterator
           it(folder, fs::directory_options::skip_permission_denied, error),
       end;
       it != end && !missing.empty(); it.increment(error)) {
    if (error || !it->is_regular_file(error)) {
      continue;
    }
    const std::string name = it->path().filename().string();
    const auto found = std::find_if(missing.begin(), missing.end(), [&](const std::string& path) {
      return file_name(path) == name;
    });
    if (found != missing.end()) {
      links.push_back({*found, it->path().string(), 0});
      // A path leaves the list once matched, so a second file of that name deeper in the folder
      // cannot add another link for it.
      missing.erase(found);
    }
  }
  const std::size_t count = links.size();
  if (count > 0) {
    // No link was asked for by itself here, so a refused file does not hold back the others.
    StartRelink(std::move(links), false);
  }
  return count;
}

void ProjectSession::StartRelink(std::vector<edit::RelinkAudio::Link> links, bool first_required) {
  // Stored before the engine is asked for the files, because RelinkFileRead ignores reports while
  // no request is stored. The links are copied, not moved, since the loop below still reads them.
  relinking_ = RelinkRequest{links, std::vector<bool>(links.size(), false), {}, first_required};
  for (const auto& link : links) {
    orvo_audio_engine_create_buffer_from_file(engine_, link.to.c_str());
  }
}

// Takes the outcome of one file read; no `duration` means the read failed. Returns whether the
// relink was waiting for this file. The last awaited report finishes the relink.
bool ProjectSession::RelinkFileRead(const std::string& file, std::optional<double> duration) {
  if (!relinking_) {
    return false;
  }
  RelinkRequest& request = *relinking_;
  bool waited = false;
  // Goes through all links, since one file may replace several missing ones. The `read` flag keeps
  // a repeated report from being counted again.
  for (std::size_t i = 0; i < request.links.size(); ++i) {
    auto& link = request.links[i];
    if (link.to != file || request.read[i]) {
      continue;
    }
    waited = true;
    request.read[i] = true;
    // Measured now rather than when the relink began, so edits made to the clips in the meantime
    // count.
    const double needed = furthest_source_end(*controller_, link.from);
    if (!duration) {
      request.refused.push_back("\"" + file + "\" cannot be read.");
    } else if (*duration + length_tolerance < needed) {
      // With clips reaching 40 seconds, a file of 39.9995 passes thanks to the tolerance, while
      // one of 39.99 is refused.
      request.refused.push_back("\"" + file + "\" is shorter than the clips of \"" +
                                file_name(link.from) + "\" need.");
    } else {
      link.duration = *duration;
      continue;
    }
    // An empty target marks the link as refused; FinishRelink removes such links.
    link.to.clear();  // refused
  }
  if (waited && std::all_of(request.read.begin(), request.read.end(), [](bool b) { return b; })) {
    FinishRelink();
  }
  return waited;
}

// Applies the accepted links as one edit and reports the refused ones in one message. It needs a
// stored request with at least one link, which both callers of StartRelink ensure.
void ProjectSession::FinishRelink() {
  // Taken out of the member before the edit and the notice, so no relink is pending while they
  // run.
  RelinkRequest request = std::move(*relinking_);
  relinking_.reset();
  // Must be worked out before the erase below, which would move another link to the front.
  const bool first_refused = request.first_required && request.links.front().to.empty();
  std::erase_if(request.links, [](const auto& link) { return link.to.empty(); });
  if (!first_refused && !request.links.empty()) {
    for (const auto& link : request.links) {
      // Buffers that are not complete yet are recorded as decoding before the edit points clips at
      // them.
      if (!orvo_audio_engine_is_buffer_complete(engine_, link.to.c_str())) {
        decoding_buffer_ids_.insert(link.to);
      }
    }
    Apply(edit::RelinkAudio{request.links});
  }
  if (!request.refused.empty()) {
    std::string message = first_refused ? "No clip was relinked." : "Some files were not used.";
    for (const std::string& reason : request.refused) {
      message += "\n" + reason;
    }
    Notify(SessionNotice::Kind::Error, message, "Relink Refused");
  }
}

}  // namespace vorrand::vexal

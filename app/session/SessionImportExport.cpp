// The session's imports, exports and recordings, and the reading of a project's audio files.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "session/ExportDetails.h"
#include "session/OwnedText.h"
#include "session/ProjectSession.h"

namespace vorrand::vexal {

namespace {

// Counts from 1 in each run of the program and is not reset by a new day or project. It keeps two
// takes begun within the same second apart, their time stamps being equal. The counter has no lock
// and relies on the session staying on the UI thread.
int next_recording_number() {
  static int counter = 0;
  return ++counter;
}

// Finds out by really creating a file, which also catches a full or read-only disk that permission
// bits would not show. Folders that are missing are created on the way and stay; one that already
// exists is no error.
bool is_writable_directory(const std::string& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) {
    return false;
  }
  std::string probe = (std::filesystem::path(directory) / ".halvory-write-test-XXXXXX").string();
  // mkstemp writes the name it chose over the six X characters, so it needs the string's own
  // buffer, and the unlink below then removes exactly that file.
  const int file = mkstemp(probe.data());
  if (file < 0) {
    return false;
  }
  close(file);
  unlink(probe.c_str());
  return true;
}

// "Recording-20261215-083000-1.wav"
std::string recording_name() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp takes 15 characters and its terminator, as in 20261215-083000, well within the
  // buffer.
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("Recording-") + stamp + "-" + std::to_string(next_recording_number()) + ".wav";
}

// The plugin copies are created for this block size and the engine renders with it, for exports
// and measurements alike; the two must stay the same.
constexpr int export_block_size = 256;

// The format must take exactly one double. Despite the name it serves percentages and loudness
// units as well; 13.24 with "%+.1f" gives "+13.2". Longer text is cut at 31 characters.
std::string decibels(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// What a normalised export's user should know beyond the figures: a gain that lifts the noise
// floor, and a limiter that had to work on much of the mix.
std::vector<std::string> loudness_warnings(const LoudnessReport& report) {
  std::vector<std::string> warnings;
  // Exactly 12 dB does not warn yet; 12.1 does.
  if (report.gain_db > 12) {
    warnings.push_back("The mix was quiet: the gain of " + decibels("%+.1f", report.gain_db) +
                       " dB brings up the noise with the speech.");
  }
  // The fraction runs from 0 to 1 and is shown as a percentage: 0.034 passes the limit of 0.01 and
  // reads "3.4 %".
  if (report.limiter_engaged && report.limited_fraction > 0.01) {
    warnings.push_back("The limiter lowered the peaks in " +
                       decibels("%.1f", report.limited_fraction * 100) +
                       " % of the export's 400 ms blocks, which can be heard; a compressor on "
                       "the voices, or a lower target, leaves it less to do.");
  }
  return warnings;
}

}  // namespace

std::string describe_loudness(const Loudness& loudness) {
  // Silence has no finite integrated loudness, and printing it would give "-inf" in a sentence
  // meant for the user.
  if (!std::isfinite(loudness.integrated_lufs)) {
    return "silence";
  }
  return decibels("%.1f", loudness.integrated_lufs) + " LUFS integrated, " +
         decibels("%.1f", loudness.true_peak_dbtp) + " dBTP true peak, " +
         decibels("%.1f", loudness.range_lu) + " LU range";
}

// Gives the engine's answer to the first party waiting for it: a relink, then the project being
// opened, then the oldest import of that file. Each answer serves one of them only, so the order
// of these tests matters when the same file is wanted twice.
void ProjectSession::HandleBufferCreated(const std::string& buffer, double duration) {
  if (RelinkFileRead(buffer, duration)) {
    Notify(SessionNotice::Kind::BufferUpdated, buffer);
    return;
  }
  if (pending_buffer_ids_.erase(buffer) != 0) {
    Notify(SessionNotice::Kind::BufferUpdated, buffer);
    // The last file answered for ends the reading of the project, whether it was read or refused;
    // HandleImportFailed closes with the same two calls.
    if (pending_buffer_ids_.empty()) {
      ResetPlaybackSequence();
      ReportUnreadableAudio();
    }
    return;
  }
  const auto requests = import_requests_.find(buffer);
  if (requests == import_requests_.end()) {
    Notify(SessionNotice::Kind::BufferUpdated, buffer);
    return;
  }
  // Copied, because the erase below would leave a reference to the first element pointing at
  // another request or at nothing. A file imported twice has two entries here and uses up one per
  // answer, in the order asked.
  const ImportRequest request = requests->second.front();
  requests->second.erase(requests->second.begin());
  if (requests->second.empty()) {
    import_requests_.erase(requests);
  }
  if (request.reload != reload_count_) {
    // Asked for under a project that is no longer open.
    Notify(SessionNotice::Kind::BufferUpdated, buffer);
    return;
  }
  // A file already in memory sends no more word; one still being read holds up an export.
  if (orvo_audio_engine_is_buffer_complete(engine_, buffer.c_str())) {
    // The empty text replaces the "Importing..." message that Import put up, since no later event
    // would end it.
    Notify(SessionNotice::Kind::Info, {});
  } else {
    decoding_buffer_ids_.insert(buffer);
  }
  // The row was checked when the import was asked for, but tracks may have been removed since; a
  // negative new_id then shows that no clip was made.
  const ProjectChange change = Apply(
      edit::ImportClip{static_cast<std::uint64_t>(request.row), buffer, duration, request.at});
  if (change.new_id < 0) {
    Notify(SessionNotice::Kind::Error,
           "Failed to import \"" + buffer + "\": the target track no longer exists",
           "File Import Failed");
  }
}

// The counterpart of HandleBufferCreated for a file the engine could not read, with the same order
// of claims. An import's failure is reported at once, a project file's is collected until all are
// tried.
void ProjectSession::HandleImportFailed(const std::string& path, const std::string& error) {
  if (RelinkFileRead(path, std::nullopt)) {
    return;
  }
  // Without this a file that failed would count as still being read, and a waiting export would
  // never start.
  decoding_buffer_ids_.erase(path);
  const auto requests = import_requests_.find(path);
  if (requests != import_requests_.end()) {
    requests->second.erase(requests->second.begin());
    if (requests->second.empty()) {
      import_requests_.erase(requests);
    }
  }
  if (pending_buffer_ids_.erase(path) == 0) {
    Notify(SessionNotice::Kind::Error, "Failed to import \"" + path + "\": " + error,
           "File Import Failed");
    return;
  }
  // A file of the project being opened: one window names them all once every file is tried.
  unreadable_audio_.push_back(path);
  // The reasons run parallel to the paths, index by index, and ReportUnreadableAudio relies on it:
  // add to or clear both together.
  unreadable_reasons_.push_back(error);
  if (pending_buffer_ids_.empty()) {
    ResetPlaybackSequence();
    ReportUnreadableAudio();
  }
}

void ProjectSession::ReportUnreadableAudio() {
  if (unreadable_audio_.empty()) {
    return;
  }
  std::string message =
      "These audio files could not be loaded. Their clips stay in the project, "
      "silent, and saving keeps their paths:";
  for (std::size_t i = 0; i < unreadable_audio_.size(); ++i) {
    message += "\n\"" + unreadable_audio_[i] + "\": " + unreadable_reasons_[i];
  }
  Notify(SessionNotice::Kind::AudioMissing, message, "Missing Audio Files");
}

void ProjectSession::Import(const std::string& path, int row, double at) {
  if (IsRecording()) {
    return;
  }
  // A negative row stands for the selected track. If none is selected the answer is negative too
  // and ends in the error below.
  const std::int64_t track_row =
      row >= 0 ? row : kelto_controller_index_of_selected_track(controller_);
  // The sign is tested before the cast, which would turn -1 into a huge row number.
  if (track_row < 0 ||
      static_cast<std::uint64_t>(track_row) >= kelto_controller_get_number_of_tracks(controller_)) {
    Notify(SessionNotice::Kind::Error,
           "Failed to import \"" + path + "\": choose a track to import the file to",
           "File Import Failed");
    return;
  }
  // Row and time are settled now, not when the file arrives: with the playhead at 12.5 a negative
  // `at` is stored as 12.5, even if playback moves on meanwhile. A time of 0 is a real position
  // and is kept.
  import_requests_[path].push_back(
      {static_cast<int>(track_row), at >= 0 ? at : Playhead(), reload_count_});
  orvo_audio_engine_create_buffer_from_file(engine_, path.c_str());
  Notify(SessionNotice::Kind::Info,
         "Importing '" + std::filesystem::path(path).filename().string() + "'...");
}

// Only takes the request down; StartExportWhenAudioIsRead turns it into a running job, even when
// no file is being waited for.
void ProjectSession::Export(const ExportRequest& request) {
  // One export at a time: its plugin copies stay alive until the engine reports it finished.
  if (IsRecording()) {
    return;
  }
  // export_requested_ covers a job from the request to its end, waiting or running, and a progress
  // of -1 means that none is under way. Both must be clear before another is taken on.
  if (export_requested_ || export_progress_ != -1) {
    Notify(SessionNotice::Kind::Warning,
           waiting_export_ ? "An export is already waiting for audio files."
           : measuring_    ? "The loudness is being measured; export once it is done."
                           : "An export is already running.");
    return;
  }
  // A file of a project just opened or imported may still be reading: the renderer would take
  // the missing part for silence. The tick starts the export once it is all in memory.
  export_requested_ = true;
  waiting_export_ = request;
  if (IsAudioPending()) {
    Notify(SessionNotice::Kind::Info, "Waiting for audio files to be read before exporting...");
  }
}

bool ProjectSession::MeasureLoudness(int sample_rate, int channel_count) {
  if (IsRecording()) {
    return false;
  }
  if (export_requested_ || export_progress_ != -1) {
    Notify(SessionNotice::Kind::Warning, measuring_
                                             ? "The loudness is already being measured."
                                             : "An export is running; measure once it is done.");
    return false;
  }
  // A measurement takes the same flag as an export, which is what keeps the two from overlapping;
  // measuring_ only tells which of them it is.
  export_requested_ = true;
  measuring_ = true;
  waiting_measurement_ = MeasureRequest{sample_rate, channel_count};
  if (IsAudioPending()) {
    Notify(SessionNotice::Kind::Info, "Waiting for audio files to be read before measuring...");
  }
  return true;
}

void ProjectSession::StartExportWhenAudioIsRead() {
  if ((!waiting_export_ && !waiting_measurement_) || IsAudioPending()) {
    return;
  }
  // A recording may have begun while the job was waiting. The job is then given up with a notice
  // rather than held until the recording ends.
  if (IsRecording()) {
    CancelWaitingExport();
    return;
  }
  if (waiting_measurement_) {
    const MeasureRequest request = *waiting_measurement_;
    waiting_measurement_.reset();
    const PluginCopies substitutions = new_plugin_copies();
    // Copies are cleared before new ones are made and then kept until EndJob: the engine is handed
    // bare pointers to them and works on after this method returns.
    export_plugin_instances_.clear();
    MakeExportPluginCopies(request.sample_rate, request.channel_count, substitutions.get());
    orvo_audio_engine_measure_loudness(engine_, static_cast<std::uint32_t>(request.channel_count),
                                       static_cast<std::uint32_t>(request.sample_rate),
                                       export_block_size, substitutions.get());
    return;
  }
  StartExport();
}

// Ends a job that has not reached the engine through the same handlers as a finished one, so the
// observer hears of its end. CancelExport drops such a job without a word.
void ProjectSession::CancelWaitingExport() {
  if (waiting_export_) {
    waiting_export_.reset();
    // An empty path together with an empty error is how HandleExportFinished recognises a
    // cancelled export.
    HandleExportFinished({}, {});  // reported as cancelled
  }
  if (waiting_measurement_) {
    waiting_measurement_.reset();
    HandleLoudnessMeasured("cancelled");
  }
}

// Gives the render instances of its own, so that it does not run the live ones. It adds to
// export_plugin_instances_ without clearing it, because a normalised export calls it twice and
// needs both sets alive; clearing is left to the caller.
void ProjectSession::MakeExportPluginCopies(int sample_rate, int channel_count,
                                            OrvoPluginSubstitutionMap* map) {
  for (const auto& [slot_id, live] : loader_.GetLoadedPluginPairs()) {
    const auto description = live->GetPluginDescription();
    if (!description) {
      continue;
    }
    auto copy =
        description->CreatePluginInstance(loader_, sample_rate, channel_count, export_block_size);
    // A plugin that cannot be copied gets no entry in the map, and the others are still copied.
    if (!copy) {
      continue;
    }
    live->CopyPluginStateTo(*copy);
    // The map holds bare pointers. It is filled before the move, after which copy.get() would be
    // null; the object itself keeps its address when its ownership passes to the vector.
    orvo_plugin_substitution_map_insert(map, live.get(), copy.get());
    export_plugin_instances_.push_back(std::move(copy));
  }
}

std::vector<std::string> ProjectSession::ExportChecks(bool is_mp3, bool json_chapters) const {
  const ExportChapters chapters = export_chapters(*controller_);
  const ExportEpisode episode = export_episode(*controller_);
  return split_lines(
      owned_text(orvo_copy_export_checks(chapters.get(), episode.get(), EndOfContent(),
                                         is_mp3 ? 1 : 0, json_chapters ? 1 : 0),
                 orvo_c_string_release));
}

void ProjectSession::StartExport() {
  // waiting_export_ must be set, which StartExportWhenAudioIsRead has checked. The request is
  // copied out before the reset because the settings below point into its strings until the engine
  // has been called.
  const ExportRequest request = *waiting_export_;
  waiting_export_.reset();
  exporting_path_ = request.path;
  exporting_target_ = request.loudness;
  const ExportChapters chapters = export_chapters(*controller_);
  const ExportEpisode episode = export_episode(*controller_);
  const PluginCopies substitutions = new_plugin_copies();
  // A second rendering needs plugins in the state the first one started from: a second set of
  // copies, taken from the live instances as the first was.
  const PluginCopies writing = new_plugin_copies();
  // Cleared once for both sets: a clear between the two calls would destroy the copies that
  // `substitutions` already points to.
  export_plugin_instances_.clear();
  MakeExportPluginCopies(request.sample_rate, request.channel_count, substitutions.get());
  if (request.loudness) {
    MakeExportPluginCopies(request.sample_rate, request.channel_count, writing.get());
  }
  OrvoExportSettings settings{};
  settings.path = request.path.c_str();
  settings.is_mp3 = request.is_mp3 ? 1 : 0;
  settings.channel_count = static_cast<std::uint32_t>(request.channel_count);
  settings.sample_rate = static_cast<std::uint32_t>(request.sample_rate);
  settings.buffer_size = export_block_size;
  settings.mp3_bitrate_kbps = static_cast<std::uint32_t>(request.mp3_bit_rate);
  settings.mp3_vbr = request.mp3_variable_bit_rate ? 1 : 0;
  settings.json_chapters = request.json_chapters ? 1 : 0;
  settings.published_path = request.published_path.c_str();
  settings.has_loudness_target = request.loudness ? 1 : 0;
  // Without a target these two lines pass on the default figures, and has_loudness_target at 0 is
  // what marks them as not asked for.
  settings.target_lufs = request.loudness.value_or(LoudnessTarget{}).integrated_lufs;
  settings.true_peak_dbtp = request.loudness.value_or(LoudnessTarget{}).true_peak_dbtp;
  settings.chapters = chapters.get();
  settings.episode = episode.get();
  settings.substitutions = substitutions.get();
  settings.second_pass_substitutions = request.loudness ? writing.get() : nullptr;
  orvo_audio_engine_export(engine_, &settings);
}

// Sorts the end of an export by two texts: an error means it failed, no error and no path means it
// was cancelled, and a path without an error means it succeeded.
void ProjectSession::HandleExportFinished(const std::string& reported_path,
                                          const std::string& error) {
  // An export that could not start reports no path; the message names the one asked for.
  const std::string path =
      reported_path.empty() && !error.empty() ? exporting_path_ : reported_path;
  // Taken and cleared in one step, so that the target cannot be applied to the next export's
  // result.
  const std::optional<LoudnessTarget> target = std::exchange(exporting_target_, std::nullopt);
  exporting_path_.clear();
  // The job is closed before any notice goes out, so an observer that asks for another export on
  // hearing ExportFinished is not turned away as busy.
  EndJob();
  const bool exported = error.empty() && !path.empty();
  // The report is read only for a normalised export that succeeded. The engine may still hold one
  // from an earlier measurement, which says nothing about this file.
  const std::optional<LoudnessReport> report =
      exported && target ? LastLoudnessReport() : std::nullopt;
  const bool measured = report && report->written;
  const bool silent = measured && !std::isfinite(report->written->integrated_lufs);
  // Replaced at every end, so a failed or cancelled export leaves the list empty instead of
  // showing the warnings of the one before. Silence is left out, as no gain was applied to it.
  export_warnings_ = measured && !silent ? loudness_warnings(*report) : std::vector<std::string>{};
  if (exported) {
    const std::vector<std::string> engine = split_lines(
        owned_text(orvo_audio_engine_copy_export_warnings(engine_), orvo_c_string_release));
    export_warnings_.insert(export_warnings_.end(), engine.begin(), engine.end());
  }
  Notify({SessionNotice::Kind::ExportProgress, {}, {}, {}, export_progress_});
  Notify({SessionNotice::Kind::ExportFinished, {}, path, error});
  if (!error.empty()) {
    Notify(SessionNotice::Kind::Error, "Failed to Export to \"" + path + "\": " + error,
           "Project Export Failed");
    return;
  }
  if (path.empty()) {
    Notify(SessionNotice::Kind::TransientInfo, "Export was cancelled.");
    return;
  }
  // Figures and warnings stay in the status line until the next message.
  std::string message = "Project exported to '" + path + "'";
  if (silent) {
    message += "; the mix is silent, so no gain was applied";
  } else if (measured) {
    message += " at " + describe_loudness(*report->written);
  }
  message += ".";
  for (const std::string& warning : export_warnings_) {
    message += " " + warning;
  }
  using Kind = SessionNotice::Kind;
  // The kind decides how the message is shown: any warning makes it a Warning, loudness figures
  // alone an Info, and a plain success is transient.
  Notify(!export_warnings_.empty() ? Kind::Warning : (measured ? Kind::Info : Kind::TransientInfo),
         message);
}

// Returns the session to idle, where Export and MeasureLoudness accept work again. The plugin
// copies are destroyed here, so it may only run once the engine no longer renders with them.
void ProjectSession::EndJob() {
  export_progress_ = -1;
  export_requested_ = false;
  measuring_ = false;
  export_plugin_instances_.clear();
}

void ProjectSession::HandleLoudnessMeasured(const std::string& error) {
  EndJob();
  Notify({SessionNotice::Kind::ExportProgress, {}, {}, {}, export_progress_});
  Notify({SessionNotice::Kind::LoudnessMeasured, {}, {}, error});
  // The word "cancelled" is a marker and not an error text: CancelWaitingExport passes exactly
  // this spelling, and a different one would be shown to the user as a failure.
  if (error == "cancelled") {
    Notify(SessionNotice::Kind::TransientInfo, "The loudness measurement was cancelled.");
  } else if (!error.empty()) {
    Notify(SessionNotice::Kind::Error, "Failed to measure the loudness: " + error,
           "Loudness Measurement Failed");
  } else if (const std::optional<LoudnessReport> report = LastLoudnessReport()) {
    Notify(SessionNotice::Kind::TransientInfo,
           std::isfinite(report->mix.integrated_lufs)
               ? "The mix measures " + describe_loudness(report->mix) + "."
               : std::string("The mix is silent."));
  }
}

std::optional<LoudnessReport> ProjectSession::LastLoudnessReport() const {
  OrvoLoudnessReport report{};
  if (!orvo_audio_engine_copy_loudness_report(engine_, &report)) {
    return std::nullopt;
  }
  const auto loudness = [](const OrvoLoudness& l) {
    // Matched by position, with the loudness range ahead of the true peak; all four are plain
    // numbers, so a wrong order would go unnoticed.
    return Loudness{l.integrated_lufs, l.range_lu, l.true_peak_dbtp, l.sample_peak_dbfs};
  };
  LoudnessReport result{loudness(report.mix), std::nullopt, report.gain_db,
                        report.limiter_engaged != 0, report.limited_fraction};
  // Figures for the written file exist only after an export that measured its output; otherwise
  // `written` stays empty, and HandleExportFinished tests for that.
  if (report.has_written != 0) {
    result.written = loudness(report.written);
  }
  return result;
}

LiveLoudness ProjectSession::MasterLoudness() const {
  const OrvoLiveLoudness live = orvo_audio_engine_get_master_loudness(engine_);
  return {live.momentary_lufs, live.short_term_lufs};
}

void ProjectSession::CancelExport() {
  // A job that never started leaves the engine alone: its worker would answer for a job it never
  // had, and nobody waits for word of it.
  if (waiting_export_ || waiting_measurement_) {
    waiting_export_.reset();
    waiting_measurement_.reset();
    export_requested_ = false;
    measuring_ = false;
    return;
  }
  // The flags are left as they are for a job the engine has. They fall in EndJob, so a new export
  // or measurement is refused until the end of this one has been handled.
  orvo_audio_engine_cancel_export(engine_);
}

bool ProjectSession::StartRecording(const std::string& directory) {
  // The problems are tried in order and the first one found is reported. The folder comes last
  // because testing it may create it, which should not happen when no track is armed.
  const std::int64_t armed = kelto_controller_index_of_armed_track(controller_);
  std::string problem;
  if (armed < 0) {
    problem = "No track is armed for recording. Arm a track first.";
  } else if (directory.empty()) {
    problem = "There is no music folder to keep recordings in.";
  } else if (!is_writable_directory(directory)) {
    problem = "The recordings folder '" + directory + "' cannot be written to.";
  }
  if (!problem.empty()) {
    Notify(SessionNotice::Kind::Error, problem, "Unable to Start Recording");
    return false;
  }
  const std::string path = (std::filesystem::path(directory) / recording_name()).string();
  // The engine goes first: if it refuses, the model has no clip yet and the observer has been told
  // nothing, so there is nothing to take back.
  if (!orvo_audio_engine_start_recording(engine_, static_cast<std::uint64_t>(armed),
                                         path.c_str())) {
    return false;
  }
  // The new clip may land on any track, the armed one being whichever it is by now.
  const ProjectChange change{.all_clips = true, .selection = true, .clipboard = true};
  if (observer_ != nullptr) {
    observer_->WillChange(change);
  }
  kelto_controller_start_recording(controller_, path.c_str());
  ++sound_revision_;
  Edited(change);
  return true;
}

void ProjectSession::StopRecording() {
  // Asked before the engine stops, after which the answer would no longer tell whether there was a
  // take to finish.
  const bool was_recording = IsRecording();
  orvo_audio_engine_stop_recording(engine_);
  if (was_recording) {
    // The take ends where the engine stopped it, not at the last tick.
    kelto_controller_set_playhead_position_in_seconds(
        controller_, orvo_audio_engine_get_playhead_position(engine_));
    GrowRecordingClip();
  }
  const std::int64_t armed = kelto_controller_index_of_armed_track(controller_);
  ProjectChange change;
  if (armed >= 0) {
    // Only the armed track's clips are named as changed. With no track armed the list stays empty,
    // and the recording is still ended in the model.
    change.clip_tracks = {
        kelto_controller_get_track_id_at_index(controller_, static_cast<std::uint64_t>(armed))};
  }
  if (observer_ != nullptr) {
    observer_->WillChange(change);
  }
  const bool could_undo = kelto_controller_can_undo(controller_);
  kelto_controller_end_recording(controller_);
  ++sound_revision_;
  // As in Apply, undo is reported only when its availability flips: if an earlier edit could
  // already be undone, the flag stays false.
  change.undo = could_undo != kelto_controller_can_undo(controller_);
  Edited(change);
}

}  // namespace vorrand::vexal

/*
 * Describes an open project as text or as one JSON object, with the loudness of its mix on
 * request. run_info measures first, so a failed or cancelled measurement ends the command before
 * anything of the description is printed. print_info and info_json then walk the same model
 * separately, through tracks, master, chapters, episode details and missing items, so a new item
 * has to be added to both. Strings from the model pass through owned, which ties each to its
 * release function.
 */
#include "cli/ProjectInfo.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/CommandLine.h"
#include "cli/ExportCommand.h"
#include "cli/RecoverCommand.h"
#include "support/OwningCString.h"

namespace vorrand::vexal::cli {

namespace {

QString time_text(double seconds) {
  const auto millis = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1000));
  return QString("%1:%2.%3")
      .arg(millis / 60000)
      .arg((millis / 1000) % 60, 2, 10, QChar('0'))
      .arg(millis % 1000, 3, 10, QChar('0'));
}

// Takes over a string that the model hands out, together with the function that releases it.
// Callers keep the QString and must neither release the pointer themselves nor pass it a second
// time.
QString owned(char* text) {
  return q_string_from_owning_c_string(text, kelto_c_string_release);
}

// `owner` is a track's id, or -1 for the master.
void print_effects(HeadlessProject& headless, std::int64_t owner, const QString& indent) {
  KeltoController& model = headless.session().model();
  const auto slot_count = orvo_get_plugin_slot_count_max_per_output_channel();
  bool any = false;
  for (std::uint64_t slot = 0; slot < slot_count; ++slot) {
    const std::int64_t id = kelto_controller_get_plugin_slot_id(&model, owner, slot);
    // A negative id marks an empty slot. It is skipped but still counted, so effects in the first
    // and third slots print as 1 and 3. The test has to come before the cast below, which would
    // turn -1 into a huge id.
    if (id < 0) {
      continue;
    }
    const auto slot_id = static_cast<std::uint64_t>(id);
    // The name and the id go in through one arg call, so a "%4" inside a plugin's name is not
    // mistaken for a place to fill.
    QString line = QString("%1effect slot %2: %3 (%4)")
                       .arg(indent)
                       .arg(slot + 1)
                       .arg(owned(kelto_controller_copy_plugin_name(&model, slot_id)),
                            owned(kelto_controller_copy_plugin_description_id(&model, slot_id)));
    if (kelto_controller_get_is_plugin_bypassed(&model, slot_id)) {
      line += ", bypassed";
    }
    // The model still knows the name and id of a plugin that the loader has no instance of, which
    // is how a missing one can be listed.
    if (!headless.session().loader().GetLoadedPlugin(slot_id)) {
      line += ", MISSING";
    }
    print_line(line);
    any = true;
  }
  if (!any) {
    print_line(indent + "no effects");
  }
}

// toStdString gives UTF-8, which the JSON library requires: its dump throws on other bytes.
std::string text_of(const QString& text) {
  return text.toStdString();
}

// The JSON counterpart of print_effects, with the same slot numbers from 1 and the same meaning of
// `owner`. Without effects the array is empty.
nlohmann::json effects_json(HeadlessProject& headless, std::int64_t owner) {
  KeltoController& model = headless.session().model();
  nlohmann::json effects = nlohmann::json::array();
  const auto slot_count = orvo_get_plugin_slot_count_max_per_output_channel();
  for (std::uint64_t slot = 0; slot < slot_count; ++slot) {
    const std::int64_t id = kelto_controller_get_plugin_slot_id(&model, owner, slot);
    if (id < 0) {
      continue;
    }
    const auto slot_id = static_cast<std::uint64_t>(id);
    // The library makes an object of a list whose entries are all pairs starting with a string;
    // one entry of another shape would turn the whole into an array.
    effects.push_back({
        {"slot", slot + 1},
        {"name", text_of(owned(kelto_controller_copy_plugin_name(&model, slot_id)))},
        {"id", text_of(owned(kelto_controller_copy_plugin_description_id(&model, slot_id)))},
        {"bypassed", kelto_controller_get_is_plugin_bypassed(&model, slot_id)},
        {"missing", !headless.session().loader().GetLoadedPlugin(slot_id)},
    });
  }
  return effects;
}

// Minus infinity (silence) has no JSON number: null.
nlohmann::json figure(double value) {
  // Rounded to two decimals: -16.0249 becomes -1602.49, then -1602, and is written as -16.02.
  return std::isfinite(value) ? nlohmann::json(std::round(value * 100) / 100) : nlohmann::json();
}

// The episode's details that are set, each with its JSON name and its label, in the model's order.
struct EpisodeDetail {
  const char* key;
  const char* label;
  QString value;
};
std::vector<EpisodeDetail> episode_details(KeltoController& model) {
  // The position in this table is the field number passed to the model, so the order must match
  // the model's. The size comes from KELTO_EPISODE_FIELD_COUNT: should that grow, the new places
  // would hold null names until entries are added.
  constexpr std::array<std::pair<const char*, const char*>, KELTO_EPISODE_FIELD_COUNT> names{{
      {"title", "Title"},
      {"show", "Show"},
      {"episode_number", "Episode"},
      {"season", "Season"},
      {"year", "Year"},
      {"description", "Description"},
      {"genre", "Genre"},
      {"language", "Language"},
      {"cover_image", "Cover"},
  }};
  std::vector<EpisodeDetail> details;
  for (std::uint32_t field = 0; field < names.size(); ++field) {
    const QString value = owned(kelto_project_copy_episode_field(&model, field));
    // Unset fields are dropped here, so both outputs leave them out.
    if (!value.isEmpty()) {
      details.push_back({names[field].first, names[field].second, value});
    }
  }
  return details;
}

nlohmann::json info_json(HeadlessProject& headless, const QString& path) {
  KeltoController& model = headless.session().model();
  nlohmann::json info;
  info["project"] = text_of(QFileInfo(path).absoluteFilePath());
  info["length_seconds"] = headless.session().EndOfContent();
  // Created as an array because a default JSON value is null; a project without tracks then gives
  // [] and readers can loop over it unchecked.
  nlohmann::json tracks = nlohmann::json::array();
  for (std::uint64_t row = 0; row < kelto_controller_get_number_of_tracks(&model); ++row) {
    const auto track =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
    nlohmann::json clips = nlohmann::json::array();
    for (std::uint64_t i = 0; i < kelto_controller_get_number_of_clips(&model, track); ++i) {
      const auto clip =
          static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i));
      const KeltoAudioRegion placed = kelto_clip_get_track_region(&model, clip);
      clips.push_back({{"start_seconds", placed.from_sec},
                       {"end_seconds", placed.to_sec},
                       {"file", text_of(owned(kelto_clip_get_source_audio_id(&model, clip)))}});
    }
    tracks.push_back({{"name", text_of(owned(kelto_track_copy_name(&model, track)))},
                      {"clips", clips},
                      {"effects", effects_json(headless, static_cast<std::int64_t>(track))}});
  }
  info["tracks"] = tracks;
  info["master"] = {{"effects", effects_json(headless, -1)}};
  nlohmann::json chapters = nlohmann::json::array();
  for (std::uint64_t i = 0; i < kelto_controller_get_number_of_chapters(&model); ++i) {
    const auto chapter =
        static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&model, i));
    nlohmann::json entry{{"start_seconds", kelto_chapter_from_sec(&model, chapter)},
                         {"title", text_of(owned(kelto_chapter_copy_title(&model, chapter)))}};
    // The keys url and image exist just for chapters that have them, while start_seconds and title
    // are in each entry.
    if (const QString url = owned(kelto_chapter_copy_url(&model, chapter)); !url.isEmpty()) {
      entry["url"] = text_of(url);
    }
    if (const QString image = owned(kelto_chapter_copy_image(&model, chapter)); !image.isEmpty()) {
      entry["image"] = text_of(image);
    }
    chapters.push_back(entry);
  }
  info["chapters"] = chapters;
  // An explicit object, so that an episode without details is written as {} and not as null.
  nlohmann::json episode = nlohmann::json::object();
  for (const EpisodeDetail& detail : episode_details(model)) {
    episode[detail.key] = text_of(detail.value);
  }
  info["episode"] = episode;
  info["missing_audio_files"] = headless.session().UnreadableAudio();
  nlohmann::json plugins = nlohmann::json::array();
  for (const auto& plugin : headless.MissingPlugins()) {
    plugins.push_back({{"name", text_of(plugin.name)},
                       {"id", text_of(plugin.id)},
                       {"place", text_of(plugin.place)}});
  }
  info["missing_plugins"] = plugins;
  return info;
}

// Renders the mix offline and measures it; the exit code, with the figures in `measured`.
int measure(HeadlessProject& headless, const Options& options, Loudness& measured, bool quiet) {
  ProjectSession& session = headless.session();
  // Stays empty when quiet, which run_info asks for with --json: progress lines on `out` would
  // break up the single JSON object.
  std::optional<ProgressPrinter> progress;
  if (!quiet) {
    progress.emplace("Measuring");
  }
  bool finished = false;
  std::string error;
  // The listener refers to local variables of this function, so it has to be removed again before
  // each return.
  headless.OnNotice([&](const SessionNotice& notice) {
    if (notice.kind == SessionNotice::Kind::ExportProgress && notice.progress >= 0 && progress) {
      progress->Show(notice.progress);
    } else if (notice.kind == SessionNotice::Kind::LoudnessMeasured) {
      finished = true;
      error = notice.detail;
    }
  });
  // When the measurement does not start, no notice would end the wait below, so this returns at
  // once.
  if (!session.MeasureLoudness(options.rate, options.channels)) {
    headless.OnNotice(nullptr);
    fail_message("cannot measure the loudness: the mix is busy");
    return MeasurementFailed;
  }
  const bool done = headless.RunUntil([&] { return finished; });
  headless.OnNotice(nullptr);
  if (progress) {
    // The bar is filled to 100 % after a success alone; after an error or an interruption it stays
    // where it was.
    if (done && error.empty()) {
      progress->Show(1.0);
    }
    progress->End();
  }
  // Tested after End, so that the bar's line is finished on a cancelled run too.
  if (!done) {
    return Cancelled;
  }
  const std::optional<LoudnessReport> report = session.LastLoudnessReport();
  // A measurement that ends without an error may still have left no report, and that counts as a
  // failure as well. `measured` is then left unchanged.
  if (!error.empty() || !report) {
    fail_message(QString("cannot measure the loudness: %1")
                     .arg(QString::fromStdString(error.empty() ? "no report" : error)));
    return MeasurementFailed;
  }
  measured = report->mix;
  return Success;
}

// Declared early because run_info, which calls it, comes before the definition. Both unnamed
// namespaces of this source are the same one, so the two refer to one function.
void print_info(HeadlessProject& headless, const QString& path);

}  // namespace

int run_info(HeadlessProject& headless, const Options& options, const QString& path) {
  // Empty means that no measurement was asked for, which is different from a measured silence.
  std::optional<Loudness> loudness;
  if (options.measure_loudness) {
    Loudness measured;
    const int status = measure(headless, options, measured, options.json);
    if (status != Success) {
      return status;
    }
    loudness = measured;
  }
  if (options.json) {
    nlohmann::json info = info_json(headless, path);
    if (loudness) {
      // The rate and channel count are written along, as the figures belong to the mix rendered
      // with them.
      info["loudness"] = {{"sample_rate", options.rate},
                          {"channels", options.channels},
                          {"integrated_lufs", figure(loudness->integrated_lufs)},
                          {"range_lu", figure(loudness->range_lu)},
                          {"true_peak_dbtp", figure(loudness->true_peak_dbtp)},
                          {"sample_peak_dbfs", figure(loudness->sample_peak_dbfs)}};
    }
    // Printed through %s, since names and paths in the JSON may contain percent signs. The 2 is
    // the indentation.
    std::fprintf(out, "%s\n", info.dump(2).c_str());
    return Success;
  }
  print_info(headless, path);
  if (loudness) {
    QString heading = QString("Loudness (%1 Hz, %2):")
                          .arg(options.rate)
                          .arg(options.channels == 1 ? "mono" : "stereo");
    // Unlike export, which refuses such a project, info still measures it, so the heading says
    // that the figures lack those files. The JSON shows this through missing_audio_files.
    if (!headless.session().UnreadableAudio().empty()) {
      heading += " the missing audio files are silent in it";
    }
    print_line(heading);
    print_loudness(*loudness, "  ");
  }
  return Success;
}

namespace {

void print_info(HeadlessProject& headless, const QString& path) {
  KeltoController& model = headless.session().model();
  print_line("Project: " + QFileInfo(path).absoluteFilePath());
  const std::uint64_t tracks = kelto_controller_get_number_of_tracks(&model);
  // Just opened: where the last clip ends.
  const double length = headless.session().EndOfContent();
  // 125.5 s prints as "2:05.500 (125.500 s)", once to read and once to calculate with.
  print_line(QString("Length: %1 (%2 s)").arg(time_text(length)).arg(length, 0, 'f', 3));
  print_line(QString("Tracks: %1").arg(tracks));
  for (std::uint64_t row = 0; row < tracks; ++row) {
    const auto track =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
    const std::uint64_t clips = kelto_controller_get_number_of_clips(&model, track);
    print_line(QString("  %1. %2: %3 clip(s)")
                   .arg(row + 1)
                   .arg(owned(kelto_track_copy_name(&model, track)))
                   .arg(clips));
    for (std::uint64_t i = 0; i < clips; ++i) {
      const auto clip =
          static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i));
      const KeltoAudioRegion placed = kelto_clip_get_track_region(&model, clip);
      print_line(QString("     clip %1: %2 to %3, %4")
                     .arg(i + 1)
                     .arg(time_text(placed.from_sec), time_text(placed.to_sec),
                          owned(kelto_clip_get_source_audio_id(&model, clip))));
    }
    print_effects(headless, static_cast<std::int64_t>(track), "     ");
  }
  print_line("Master:");
  // -1 again stands for the master in place of a track's id.
  print_effects(headless, -1, "     ");
  const std::uint64_t chapters = kelto_controller_get_number_of_chapters(&model);
  print_line(QString("Chapters: %1").arg(chapters));
  for (std::uint64_t i = 0; i < chapters; ++i) {
    const auto chapter =
        static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&model, i));
    QString line = QString("  %1. %2 %3")
                       .arg(i + 1)
                       .arg(time_text(kelto_chapter_from_sec(&model, chapter)),
                            owned(kelto_chapter_copy_title(&model, chapter)));
    // Links and pictures are optional, and the line names just those that are set.
    if (const QString url = owned(kelto_chapter_copy_url(&model, chapter)); !url.isEmpty()) {
      line += ", link " + url;
    }
    if (const QString image = owned(kelto_chapter_copy_image(&model, chapter)); !image.isEmpty()) {
      line += ", picture " + image;
    }
    print_line(line);
  }
  const std::vector<EpisodeDetail> details = episode_details(model);
  // The heading appears when at least one detail is set, unlike the JSON, which has its episode
  // object in any case.
  if (!details.empty()) {
    print_line("Episode:");
    for (const EpisodeDetail& detail : details) {
      print_line(QString("  %1: %2").arg(detail.label, detail.value));
    }
  }
  const auto& unreadable = headless.session().UnreadableAudio();
  // The count is printed even when it is 0, so the reader can tell that nothing is missing from
  // not having been told.
  print_line(QString("Missing audio files: %1").arg(unreadable.size()));
  for (const std::string& file : unreadable) {
    print_line("  " + QString::fromStdString(file));
  }
  const auto plugins = headless.MissingPlugins();
  print_line(QString("Missing plugins: %1").arg(plugins.size()));
  for (const auto& plugin : plugins) {
    print_line(QString("  %1 (%2) on the %3").arg(plugin.name, plugin.id, plugin.place));
  }
  // autosave_line answers an empty text when there is nothing to tell, and no line is printed
  // then. The JSON has no counterpart to this line.
  const QString autosave = autosave_line(QFileInfo(path).absoluteFilePath());
  if (!autosave.isEmpty()) {
    print_line(autosave);
  }
}

}  // namespace

}  // namespace vorrand::vexal::cli

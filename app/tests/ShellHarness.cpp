/*
 * Builds the shell that the tests drive and offers helpers that edit, play and describe its
 * project. The timer calls the view model's update, and the methods that wait for an import or for
 * playback spin the Qt event loop, so the timer keeps firing while they poll, for at most 10
 * seconds. An Application object must exist before a harness is made, because the view model is
 * given it. The free functions at the end read the model directly, going from a row or index to an
 * id and from the id to its values.
 */
#include "ShellHarness.h"

#include <QCoreApplication>
#include <QQmlExtensionPlugin>
#include <QtTest>

#include "hosting/plugin_catalogue_files.h"
#include "hosting/plugin_editor_windows.h"
#include "session/ClipWalk.h"
#include "shell/DrawingChoice.h"
#include "shell/EngineAudioCallback.h"

// The QML modules of the view models and the views, linked in as static plugins for the tests
// that load QML.
Q_IMPORT_QML_PLUGIN(Vexal_ViewModelsPlugin)
Q_IMPORT_QML_PLUGIN(Vexal_ViewsPlugin)

namespace vorrand::vexal::testing {

// The view model refers to the session, so the session is made first. The device comes last,
// because its callback uses the session's engine and loader as well as the view model.
ShellHarness::ShellHarness(bool with_device)
    : session_(std::make_unique<ProjectSession>(
          plugin_list_persistence_file_url().toLocalFile().toStdString())),
      project_(std::make_unique<ProjectViewModel>(application(), *session_)) {
  install_plugin_editor_windows();  // as the program does: loading an effect opens its editor
  project_->SetRefreshRate(refresh_rate(drawing_in_use()));
  QObject::connect(&tick_, &QTimer::timeout, project_.get(), &ProjectViewModel::Update);
  // The view model may ask for another pace at any time, and the running timer takes it over. The
  // signal reports changes only, so the first interval is read directly below.
  QObject::connect(project_.get(), &ProjectViewModel::tickIntervalChanged, &tick_,
                   [this](int milliseconds) { tick_.setInterval(milliseconds); });
  tick_.start(project_->TickInterval());
  // Tests that ask for a device rely on it; without its server they cannot run at all.
  if (with_device && !StartDevice()) {
    qFatal("the JACK dummy server did not start, so the shell has no audio device");
  }
}

ShellHarness::~ShellHarness() {
  // The program leaves a running scan to finish after it quits. A test process makes one shell
  // after another, so the scans would pile up and slow every later test: each shell ends its own.
  session_->CancelPluginScan();
  // Null when no device was started. The connection is stopped before anything else is torn down,
  // because its callback works on the engine, the loader and the view model.
  if (connection_) {
    connection_->Stop();
  }
  tick_.stop();
  // Users go before what they use: the connection, then the view model, then the session. The JACK
  // server is the first member declared, so it is destroyed last, after the connection to it is
  // gone.
  connection_.reset();
  project_.reset();
  session_.reset();
}

// The server runs at 44100 Hz with 256 frames per period, values that tests compare with what the
// program shows. When it does not come up, the connection stays null.
bool ShellHarness::StartDevice() {
  jack_.emplace(44100, 256);
  if (!jack_->running()) {
    return false;
  }
  connection_ = std::make_unique<AudioConnection>(
      make_engine_audio_callback(session_->engine(), session_->loader(), *project_));
  return true;
}

std::uint64_t ShellHarness::AddTrack() {
  // The present number of tracks is the index just past the last one: with two tracks, at 0 and 1,
  // the new one goes to 2.
  return static_cast<std::uint64_t>(
      project_->Apply(edit::AddTrack{kelto_controller_get_number_of_tracks(&model())}).new_id);
}

bool ShellHarness::Import(const std::filesystem::path& file, int track_index, double start) {
  const auto track_id = static_cast<std::uint64_t>(
      kelto_controller_get_track_id_at_index(&model(), static_cast<std::uint64_t>(track_index)));
  // The import finishes later, so its end is seen as a rise in the track's clip count. Counting
  // first makes this work on a track that already holds clips: from 1, the wait is for 2. If no
  // clip appears in time, the answer is false.
  const std::uint64_t before = kelto_controller_get_number_of_clips(&model(), track_id);
  project_->importAudioFile(url_of(file), track_index, start);
  return QTest::qWaitFor(
      [&] { return kelto_controller_get_number_of_clips(&model(), track_id) > before; }, 10000);
}

bool ShellHarness::PlaysAtLeast(float level) {
  project_->SetPlayheadPositionInSeconds(0);
  project_->startPlayback();
  // The result is kept so that playback stops whether or not the level was reached.
  const bool reached = QTest::qWaitFor(
      [&] { return project_->property("masterOutputLevelLeftPeak").toFloat() >= level; }, 10000);
  project_->stopPlayback();
  return reached;
}

float ShellHarness::LoudestMasterPeakUntil(double seconds) {
  project_->SetPlayheadPositionInSeconds(0);
  project_->startPlayback();
  float loudest = 0;
  const bool reached = QTest::qWaitFor(
      [&] {
        // The peak is sampled once per poll, so a very short one between two polls can be missed.
        loudest = std::max(loudest, project_->property("masterOutputLevelLeftPeak").toFloat());
        return orvo_audio_engine_get_playhead_position(&engine()) >= seconds;
      },
      10000);
  project_->stopPlayback();
  // Silence gives 0, so -1 cannot be mistaken for a quiet run.
  return reached ? loudest : -1.0f;
}

Application& application() {
  // The cast is unchecked: the test program's application object has to be an Application.
  return *static_cast<Application*>(QCoreApplication::instance());
}

std::filesystem::path make_tone(const halvory::testing::TemporaryFolder& folder,
                                const std::string& name, double seconds, double amplitude) {
  const auto path = folder / name;
  // The quotes keep a path with spaces in one piece. The tone is a 440 Hz sine, and its volume is
  // the peak as a fraction of full scale.
  halvory::testing::run_command("sox -n -r 44100 -c 2 -b 16 '" + path.string() + "' synth " +
                                std::to_string(seconds) + " sine 440 vol " +
                                std::to_string(amplitude));
  return path;
}

std::shared_ptr<AbstractPluginInstance> plugin_at(ShellHarness& shell, std::int64_t owner,
                                                  std::uint64_t slot) {
  const std::int64_t id = kelto_controller_get_plugin_slot_id(&shell.model(), owner, slot);
  // A negative id marks an empty slot and must be caught before the cast, which would turn -1 into
  // a huge unsigned id.
  return id < 0 ? nullptr : shell.loader().GetLoadedPlugin(static_cast<std::uint64_t>(id));
}

QUrl url_of(const std::filesystem::path& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

namespace {

// Takes over a text that the library hands out: it is copied first and then released, so the
// pointer must not be used afterwards. Null gives an empty string.
QString owned_text(char* text) {
  const QString copy = QString::fromUtf8(text != nullptr ? text : "");
  kelto_c_string_release(text);
  return copy;
}

}  // namespace

// Numbers are written with 17 significant digits, enough to tell any two doubles apart, so equal
// texts mean equal values; 0.1 appears as 0.10000000000000001. Ids are part of the text, so a clip
// that came back under a new id counts as a difference.
ProjectState project_state(KeltoController& model) {
  QStringList lines;
  for (std::uint64_t row = 0; row < kelto_controller_get_number_of_tracks(&model); ++row) {
    const auto track =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
    lines << QString("track %1 \"%2\"")
                 .arg(track)
                 .arg(owned_text(kelto_track_copy_name(&model, track)));
  }
  for_each_clip(model, [&](std::uint64_t row, std::uint64_t, std::uint64_t clip) {
    const KeltoAudioRegion source = kelto_clip_get_source_region(&model, clip);
    const KeltoAudioRegion placed = kelto_clip_get_track_region(&model, clip);
    lines << QString("clip %1 on row %2: %3 [%4, %5] at [%6, %7] fades %8 %9")
                 .arg(clip)
                 .arg(row)
                 .arg(owned_text(kelto_clip_get_source_audio_id(&model, clip)))
                 .arg(source.from_sec, 0, 'g', 17)
                 .arg(source.to_sec, 0, 'g', 17)
                 .arg(placed.from_sec, 0, 'g', 17)
                 .arg(placed.to_sec, 0, 'g', 17)
                 .arg(kelto_clip_get_fade_in_duration(&model, clip), 0, 'g', 17)
                 .arg(kelto_clip_get_fade_out_duration(&model, clip), 0, 'g', 17);
  });
  for (std::uint64_t i = 0; i < kelto_controller_get_number_of_chapters(&model); ++i) {
    const auto chapter =
        static_cast<std::uint64_t>(kelto_controller_get_chapter_id_at_index(&model, i));
    lines << QString("chapter %1 at %2 \"%3\"")
                 .arg(chapter)
                 .arg(kelto_chapter_from_sec(&model, chapter), 0, 'g', 17)
                 .arg(owned_text(kelto_chapter_copy_title(&model, chapter)));
  }
  // This line is written for an empty project too, so the text is never empty.
  lines << QString("master gain %1").arg(kelto_project_get_master_gain(&model), 0, 'g', 17);
  return {lines.join('\n')};
}

std::vector<std::uint64_t> selected_clips(KeltoController& model) {
  std::vector<std::uint64_t> selected;
  for_each_clip(model, [&](std::uint64_t, std::uint64_t, std::uint64_t clip) {
    if (kelto_clip_is_selected(&model, clip)) {
      selected.push_back(clip);
    }
  });
  return selected;
}

std::uint64_t clip_count(KeltoController& model) {
  std::uint64_t count = 0;
  for_each_clip(model, [&](std::uint64_t, std::uint64_t, std::uint64_t) { ++count; });
  return count;
}

}  // namespace vorrand::vexal::testing

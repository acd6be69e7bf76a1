// The project view model's adaptor side: the session's change reports and notices turned into
// the signals QML binds to, and the tick that follows the device and the meters.

#include "viewmodels/ProjectViewModel.h"

#include "viewmodels/ChangeNotification.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorrand::vexal {

namespace {

// Kinds without a prompt type of their own come out as Info.
PromptMessageTypeClass::Value prompt_type(SessionNotice::Kind kind) {
  switch (kind) {
    case SessionNotice::Kind::TransientInfo:
      return PromptMessageTypeClass::TransientInfo;
    case SessionNotice::Kind::Warning:
      return PromptMessageTypeClass::Warn;
    default:
      return PromptMessageTypeClass::Info;
  }
}

}  // namespace

// Wires the session, the master's slots and the viewport together. Registering as observer lets
// the session call WillChange, DidChange and Notice; the slot strip reloads on
// loadedPluginsChanged and refreshes its states on updatePluginSlotState, which Update emits on
// every tick.
ProjectViewModel::ProjectViewModel(Application& application, ProjectSession& session)
    : session_(session), master_slots_(*this, this) {
  session_.SetObserver(this);
  connect(&application, &Application::fileOpenEvent, this,
          &ProjectViewModel::receivedFileOpenEvent);
  connect(this, &ProjectViewModel::loadedPluginsChanged, &master_slots_,
          &PluginSlotDataAdaptor::UpdateFxSlots);
  connect(this, &ProjectViewModel::updatePluginSlotState, &master_slots_,
          &PluginSlotDataAdaptor::UpdateFxSlotStates);
  // The tracks area's view follows the playhead, moves it for seeks and keeps its zoom with the
  // project.
  viewport_.SetPixelsPerSecond(kelto_project_get_pixels_per_second(&session_.model()));
  // The callbacks capture `this` and read the current state at each call, so the viewport keeps no
  // copy of the transport. It is a member, so it does not outlive the object they point to.
  viewport_.SetTransport({[this] { return playhead_position_; },
                          [this] { return GetIsPlaying() || GetIsRecording(); },
                          [this] { return GetIsRecording(); },
                          [this](double seconds) { SetPlayheadPositionInSeconds(seconds); }});
  connect(this, &ProjectViewModel::playheadPositionInSecondsChanged, &viewport_,
          &TimelineViewport::FollowPlayhead);
  // Connected after the initial zoom was set above, so taking the zoom from the model does not
  // write it straight back.
  connect(&viewport_, &TimelineViewport::pixelsPerSecondChanged, this, [this] {
    kelto_controller_set_pixels_per_second(&session_.model(), viewport_.GetPixelsPerSecond());
  });
}

ProjectViewModel::~ProjectViewModel() {
  // The session is held by reference and is not destroyed here, so it must not keep a pointer to
  // this observer.
  session_.SetObserver(nullptr);
}

void ProjectViewModel::WillChange(const ProjectChange& scope) {
  if (scope.all_clips || !scope.clip_tracks.empty() || scope.tracks) {
    selection_.dismissRegion();
    emit clipsWillReload();
  }
  emit projectWillChange(scope);
}

void ProjectViewModel::DidChange(const ProjectChange& change) {
  emit projectDidChange(change);
  if (change.reloaded) {
    viewport_.SetPixelsPerSecond(kelto_project_get_pixels_per_second(&session_.model()));
    emit loadedPluginsChanged();
    loudness_.Reload();
  }
  if (change.undo) {
    UpdateUndoRedoState();
  }
  if (change.selection) {
    emit hasSelectedClipsChanged();
    emit hasSelectedChaptersChanged();
  }
  if (change.clipboard) {
    emit canPasteChanged();
  }
  if (change.master_gain) {
    emit masterGainChanged();
  }
  if (change.end_of_project) {
    viewport_.SetContentEnd(session_.EndOfContent());
  }
  if (change.all_clips || change.tracks || !change.clip_tracks.empty()) {
    missing_audio_.Refresh();
  }
  silences_.Follow(change);
}

void ProjectViewModel::Notice(const SessionNotice& notice) {
  using Kind = SessionNotice::Kind;
  const QString text = QString::fromStdString(notice.text);
  switch (notice.kind) {
    case Kind::PlaybackChanged:
      // Logged so that a session driven from outside can wait for the transport.
      qInfo(GetIsPlaying() ? "playback started" : "playback stopped");
      emit isPlayingChanged();
      break;
    case Kind::RecordingChanged:
      qInfo(GetIsRecording() ? "recording started" : "recording stopped");
      emit isRecordingChanged();
      break;
    case Kind::BufferUpdated:
      emit audioBufferUpdated(text);
      break;
    case Kind::MasterCacheUpdated:
      // Redrawn with the playhead and the meters, in the same frame.
      master_cache_changed_ = true;
      break;
    case Kind::ExportProgress:
      emit exportProgressChanged();
      loudness_.FollowProgress();
      break;
    case Kind::LoudnessMeasured:
      loudness_.Measured(notice.detail);
      break;
    case Kind::PauseSearchProgress:
      silences_.FollowProgress(notice.progress);
      break;
    case Kind::PausesFound:
      silences_.Found(notice.detail);
      break;
    case Kind::ExportFinished:
      emit exportFinished(text, QString::fromStdString(notice.detail));
      break;
    case Kind::PluginsChanged:
      emit loadedPluginsChanged();
      break;
    case Kind::PluginScanFinished:
      emit pluginScanFinished();
      store_and_notify(plugin_scan_in_progress_, false, this,
                       &ProjectViewModel::isPluginScanInProgressChanged);
      break;
    case Kind::NewVersion:
      emit latestAppVersionPrompt(text, QString::fromStdString(notice.detail));
      break;
    case Kind::Error:
      emit errorMessageOccurred(QString::fromStdString(notice.title), text);
      break;
    case Kind::AudioMissing:
      qInfo("%s", qPrintable(text));
      missing_audio_.ShowFound();
      break;
    default:
      emit promptMessageOccurred(prompt_type(notice.kind), text);
      break;
  }
}

void ProjectViewModel::UpdateUndoRedoState() {
  store_and_notify(can_redo_, kelto_controller_can_redo(&session_.model()), this,
                   &ProjectViewModel::canRedoChanged);
  store_and_notify(can_undo_, kelto_controller_can_undo(&session_.model()), this,
                   &ProjectViewModel::canUndoChanged);
}

void ProjectViewModel::Update() {
  session_.Tick();
  // The device, imports and exports are followed on every tick; what moves on its own is
  // redrawn at the display's pace.
  const bool refresh = refresh_.Due(RefreshGate::Clock::now());
  FollowEngine(session_.engine(), session_.model(), refresh);
  UpdatePlayhead(refresh);
  FollowActivity();
  if (!refresh) {
    return;
  }
  loudness_.FollowPlayback();
  if (std::exchange(master_cache_changed_, false)) {
    emit masterCacheUpdated();
  }
  emit trackOutputChannelsLevelChanged();
  emit updatePluginSlotState();
}

void ProjectViewModel::SetRefreshRate(double rate) {
  refresh_.SetRate(rate);
  // Rounded up, so that an idle tick always finds a refresh due.
  idle_tick_interval_ = rate > 0
                            ? std::max(busy_tick_interval, static_cast<int>(std::ceil(1000 / rate)))
                            : busy_tick_interval;
  FollowActivity();
}

void ProjectViewModel::FollowActivity(bool woken) {
  const int interval = woken || session_.IsBusy() ? busy_tick_interval : idle_tick_interval_;
  if (interval != tick_interval_) {
    tick_interval_ = interval;
    emit tickIntervalChanged(interval);
  }
}

// A stopped playhead's last position is shown at once.
void ProjectViewModel::UpdatePlayhead(bool refresh) {
  if (!refresh && (GetIsPlaying() || GetIsRecording())) {
    return;
  }
  const double position = session_.Playhead();
  if (position != playhead_position_ || std::isnan(position) || std::isnan(playhead_position_)) {
    playhead_position_ = position;
    emit playheadPositionInSecondsChanged();
  }
}

}  // namespace vorrand::vexal

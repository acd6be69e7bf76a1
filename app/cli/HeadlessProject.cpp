/*
 * Stands in for the window and the audio device around a session. While something is being waited
 * for, a timer processes one audio block, ticks the session and then tests whether the wait is
 * over; between waits the timer is stopped. Opening a project and exporting it both rely on this
 * loop, and an interruption ends the current wait and every later one. Session notices are passed
 * on to a single listener.
 */
#include "cli/HeadlessProject.h"

#include <QEventLoop>
#include <QUrl>

#include "hosting/plugin_catalogue_files.h"
#include "hosting/process_plugin.h"
#include "support/OwningCString.h"

namespace vorrand::vexal {

HeadlessProject::HeadlessProject(int sample_rate)
    : session_(plugin_list_persistence_file_url().toLocalFile().toStdString()),
      silence_(static_cast<std::size_t>(block_size) * channel_count, 0.0f) {
  // Set before the first tick; until OnNotice supplies a listener, Notice drops what arrives.
  session_.SetObserver(this);
  // Prepared before any project opens, so that plugins are created for this rate and size.
  session_.loader().PrepareAllPluginsForPlayback(sample_rate, channel_count, block_size);
  orvo_audio_engine_prepare_audio_io(&session_.engine(), block_size, 0, channel_count,
                                     process_plugin, sample_rate);
  session_.Tick();
  QObject::connect(&tick_, &QTimer::timeout, [this] { Tick(); });
}

// The observer is withdrawn here because listener_ is declared after session_ and is destroyed
// before it: a notice sent while the session shuts down would otherwise reach a destroyed
// function.
HeadlessProject::~HeadlessProject() {
  tick_.stop();
  orvo_audio_engine_stop_audio_io(&session_.engine());
  session_.SetObserver(nullptr);
}

void HeadlessProject::Notice(const SessionNotice& notice) {
  if (listener_) {
    listener_(notice);
  }
}

void HeadlessProject::RunDeviceBlock() {
  // The channels lie one after the other in silence_: with 256 frames the first starts at 0 and
  // the second at 256, 512 floats in all.
  float* outputs[channel_count] = {silence_.data(), silence_.data() + block_size};
  orvo_audio_engine_process_audio_io(&session_.engine(), nullptr, 0, outputs, channel_count,
                                     block_size);
}

void HeadlessProject::Tick() {
  RunDeviceBlock();
  session_.Tick();
  // Tested after the session's tick, so a condition that this tick fulfilled ends the wait at
  // once.
  if (stop_waiting_) {
    stop_waiting_();
  }
}

// Waits must not be nested: there is one stop_waiting_ and one timer, and an inner call would
// clear both for the outer one. An interruption takes precedence over done, even when both hold.
bool HeadlessProject::RunUntil(const std::function<bool()>& done) {
  if (interrupted_) {
    return false;
  }
  if (done()) {
    return true;
  }
  QEventLoop loop;
  bool finished = false;
  stop_waiting_ = [&] {
    if (interrupted_) {
      loop.quit();
    } else if (done()) {
      finished = true;
      loop.quit();
    }
  };
  tick_.start(8);
  loop.exec();
  tick_.stop();
  // The function refers to the local loop, so it has to go before the loop does; a later
  // Interrupt() then only sets the flag.
  stop_waiting_ = nullptr;
  return finished;
}

void HeadlessProject::Interrupt() {
  interrupted_ = true;
  if (stop_waiting_) {
    stop_waiting_();
  }
}

std::uint64_t HeadlessProject::Open(const QString& path) {
  const std::uint64_t result = session_.Open(path.toStdString());
  if (result != 0) {
    return result;
  }
  // An interruption ends this wait early and the result is still 0, so callers have to ask
  // WasInterrupted() as well.
  RunUntil([this] { return !session_.IsAudioPending(); });
  // The sequence of every clip and the restored plugins, on the audio side before anything
  // renders offline from it.
  session_.Tick();
  RunDeviceBlock();
  return result;
}

std::vector<HeadlessProject::MissingPlugin> HeadlessProject::MissingPlugins() {
  KeltoController* controller = &session_.model();
  std::vector<MissingPlugin> missing;
  const std::unique_ptr<KeltoPluginSlotList, decltype(&kelto_plugin_slot_list_release)> slot_list(
      kelto_controller_create_plugin_slot_list(controller), &kelto_plugin_slot_list_release);
  const std::uint64_t count = kelto_plugin_slot_list_get_size(slot_list.get());
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t slot_id = kelto_plugin_slot_list_get_slot_id_at_index(slot_list.get(), i);
    if (session_.loader().GetLoadedPlugin(slot_id)) {
      continue;
    }
    const std::int64_t track_id = kelto_plugin_slot_list_get_track_id_at_index(slot_list.get(), i);
    const std::uint64_t slot = kelto_plugin_slot_list_get_slot_index_at_index(slot_list.get(), i);
    // A negative track id stands for the master. Positions count from 1 for the reader: row 0 with
    // slot index 2 becomes "track 1, slot 3".
    QString place = QString("master, slot %1").arg(slot + 1);
    if (track_id >= 0) {
      const std::int64_t row =
          kelto_controller_index_of_track(controller, static_cast<std::uint64_t>(track_id));
      place = QString("track %1, slot %2").arg(row + 1).arg(slot + 1);
    }
    missing.push_back(
        {q_string_from_owning_c_string(kelto_controller_copy_plugin_name(controller, slot_id),
                                       kelto_c_string_release),
         q_string_from_owning_c_string(
             kelto_controller_copy_plugin_description_id(controller, slot_id),
             kelto_c_string_release),
         place});
  }
  return missing;
}

}  // namespace vorrand::vexal

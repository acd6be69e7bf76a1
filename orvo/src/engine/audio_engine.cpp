/*
 * Runs the control side of the engine: callers change playback, recording, plugins, imports and
 * exports here, and the audio thread and two workers do the slow or timed part. Requests leave
 * through rings and command queues; what comes back is collected by `update()`, which turns it
 * into a list of updates for the caller. `updates_`, `plugin_layout_` and
 * `unsent_plugin_commands_` have no lock, so the methods belong on one thread. `io_` exists only
 * after `create_audio_io_context()`, and the plugin layout outlives it, so that a new context can
 * be brought to the same state. `update()` has to be called regularly, since it also retries
 * whatever a full ring refused.
 */
#include "orvo/engine/audio_engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <utility>

#include "orvo/log.h"

namespace orvo {

namespace {

// Sequences that can wait for the audio thread at once. A ninth does not fit and becomes the
// sender's `pending` one.
constexpr std::size_t sequence_ring_capacity = 8;

// Seconds, for example 96000 frames at 48000 Hz give 2.0. A rate of 0 gives 0 rather than a
// division by zero.
double duration_of(std::uint64_t frames, std::uint32_t sample_rate) {
  return sample_rate == 0 ? 0.0 : static_cast<double>(frames) / sample_rate;
}

// Position of a slot in the flat layout: the channels in order, four slots each, then the master,
// which an empty `channel` stands for. Channel 2, slot 1 is 2 × 4 + 1 = 9; the master's slot 1 is
// `max_output_channels` × 4 + 1. A channel or slot out of range gives nullopt, so callers need no
// check of their own before indexing.
std::optional<std::size_t> layout_index(std::optional<std::size_t> channel, std::size_t slot) {
  if (slot >= plugin_slots_per_strip || (channel && *channel >= max_output_channels)) {
    return std::nullopt;
  }
  return (channel ? *channel : max_output_channels) * plugin_slots_per_strip + slot;
}

// Collects the handles a command would have brought in. An unmount brings none. The list can hold
// nulls (empty layout entries) and duplicates, which the caller has to filter out.
void add_handles(const MountingCommand& command, std::vector<void*>& handles) {
  if (const auto* mount = std::get_if<mounting_command::Mount>(&command)) {
    handles.push_back(mount->handle);
  } else if (const auto* layout = std::get_if<mounting_command::UpdateSlotLayout>(&command)) {
    for (const PluginLayoutEntry& entry : layout->entries) {
      handles.push_back(entry.handle);
    }
  }
}

}  // namespace

// `current` is the last sequence that went into the ring, `pending` the last one that did not fit.
// A newer sequence replaces a pending one, so with a full ring the intermediate edits are skipped
// and just the newest is retried.
void AudioEngine::SequenceSender::send(DeferredShared<PlaybackSequence> sequence) {
  if (ring->push(sequence)) {
    current = std::move(sequence);
    pending.reset();
  } else {
    log_line("[DEBUG] failed to update playback sequence, the ringbuffer was full");
    pending = std::move(sequence);
  }
}

AudioEngine::AudioEngine() = default;

AudioEngine::~AudioEngine() = default;

void AudioEngine::reset() {
  // Cleared first, so that the stop events queued further down survive until the next `update()`.
  updates_.clear();
  registry_.clear();
  loudness_report_.reset();  // of the project before
  stop_playback();
  stop_recording();
  if (io_) {
    io_->master_cache.clear();
    updates_.emplace_back(engine_update::MasterCacheUpdated{});
  }
}

std::unique_ptr<AudioThreadContext> AudioEngine::create_audio_io_context(
    std::uint32_t sample_rate, std::uint32_t buffer_size, std::uint16_t input_channels,
    std::uint16_t output_channels, PluginProcessFunction plugin_function) {
  std::vector<void*> discarded_handles;
  // Has to come before `io_` is replaced, because it empties the queues of the old state.
  retire_plugin_commands(discarded_handles);
  std::shared_ptr<AudioRenderer> previous = io_ ? io_->renderer : nullptr;
  if (previous && previous->is_recording()) {
    // The take belongs to the old state's writer: finish it as a stop would, so that its file is
    // closed and read back and the shell adds its clip.
    stop_recording();
    previous->set_is_playing(false);
    updates_.emplace_back(engine_update::PlaybackStateChanged{false});
  }
  auto renderer = std::make_shared<AudioRenderer>(
      collector_, sample_rate, buffer_size, input_channels, output_channels,
      DeferredShared<PlaybackSequence>(), plugin_function);
  if (previous) {
    previous->copy_parameters_to(*renderer);
  }
  // The new ring starts empty. A sequence still pending moves along and is sent by the next
  // `update()`; `current` moves along so that `newest_sequence()` keeps its answer.
  SequenceSender sequences{std::make_shared<SequenceRing>(sequence_ring_capacity), {}, {}};
  if (io_) {
    sequences.pending = std::move(io_->sequences.pending);
    sequences.current = std::move(io_->sequences.current);
  }
  const double length = renderer->playback_length();
  // Rounded up so that a last partial frame still has room: 1.00001 s at 44100 Hz is 44100.441
  // frames, hence 44101.
  const auto cache_length = static_cast<std::uint64_t>(std::ceil(sample_rate * length));
  auto recording = std::make_unique<RecordingController>(sample_rate, input_channels);
  auto state = std::make_unique<AudioIoState>(AudioIoState{
      renderer, std::move(sequences),
      MasterOutputCache(collector_, sample_rate, buffer_size, cache_length, output_channels),
      PluginMountingCoordinator(), std::move(recording)});
  // The audio thread's ends of the rings and queues whose control ends stay in `state`. Built
  // before `state` is moved from, as the pointer is null afterwards.
  auto context = std::make_unique<AudioThreadContext>(
      renderer,
      AudioRendererContext(sample_rate, buffer_size, output_channels, state->recording->ring(),
                           state->sequences.ring, state->plugins.audio_thread_peer()),
      state->master_cache.audio_thread_peer());
  // Destroys the old state. `previous` still keeps the old renderer alive until this method
  // returns.
  io_ = std::move(state);
  // The old state's queue is gone: the layout all commands asked for replaces it, and a handle
  // that only sat in a discarded command comes back now.
  io_->plugins.send(mounting_command::UpdateSlotLayout{plugin_layout_});
  // The same handle can sit in several discarded commands; sorting brings the copies together so
  // that `unique` leaves one and it is handed back once.
  std::sort(discarded_handles.begin(), discarded_handles.end());
  discarded_handles.erase(std::unique(discarded_handles.begin(), discarded_handles.end()),
                          discarded_handles.end());
  for (void* handle : discarded_handles) {
    // A handle in the layout is about to be mounted by the command just sent, and one the new
    // renderer holds can still be processed, so neither may go back to the host here.
    if (handle != nullptr && !layout_holds(handle) && !io_->renderer->holds_plugin(handle)) {
      hand_back(handle);
    }
  }
  updates_.emplace_back(engine_update::MasterCacheUpdated{});
  return context;
}

// Does nothing without a context or when the master has no channels. Loudness restarts before the
// playing flag is set, so that the measurement begins with this playback.
void AudioEngine::start_playback() {
  if (io_ && io_->renderer->master_output().channel_count() != 0) {
    io_->master_cache.restart_loudness();
    io_->renderer->set_is_playing(true);
    updates_.emplace_back(engine_update::PlaybackStateChanged{true});
  }
}

// Queues its update even when nothing was playing or no context exists; `is_playing()` is then
// false.
void AudioEngine::stop_playback() {
  if (io_) {
    io_->renderer->set_is_playing(false);
  }
  updates_.emplace_back(engine_update::PlaybackStateChanged{is_playing()});
}

bool AudioEngine::is_playing() const {
  return io_ && io_->renderer->is_playing();
}

bool AudioEngine::is_recording() const {
  return io_ && io_->renderer->is_recording();
}

double AudioEngine::playhead_position() const {
  return io_ ? io_->renderer->playhead_position() : 0.0;
}

void AudioEngine::set_playhead_position(double seconds) {
  if (io_) {
    io_->renderer->set_playhead_position(seconds);
    // The loudness measured so far belongs to the audio before the jump and would otherwise mix
    // with what follows.
    io_->master_cache.restart_loudness();
  }
}

AudioEngine::LiveLoudness AudioEngine::master_loudness() const {
  if (!is_playing()) {
    return {};
  }
  // `io_` needs no check here: `is_playing()` is true only when it exists.
  return {io_->master_cache.momentary_lufs(), io_->master_cache.short_term_lufs()};
}

// False, with no state changed in the renderer and no update queued, when there is no context, no
// input channel, or the file cannot be started.
bool AudioEngine::start_recording(std::size_t track_index, const std::filesystem::path& path) {
  if (!io_ || io_->renderer->input_channel_count() == 0) {
    return false;
  }
  if (!io_->recording->start(path)) {
    return false;
  }
  // The controller is already started at this point, and the track is set before the flag, so that
  // recording is not switched on while the index still names no channel.
  io_->renderer->set_recording_channel_index(track_index);
  io_->renderer->set_is_recording(true);
  updates_.emplace_back(engine_update::RecordingStateChanged{true, path.string()});
  return true;
}

// Can be called when nothing is being recorded: `finish()` then answers nothing and the update
// carries an empty path. With a finished take, the path goes into the update and the file is read
// back through the import worker.
void AudioEngine::stop_recording() {
  std::string finished_path;
  if (io_) {
    // The renderer is told to stop before the controller finishes the file, so that the take is
    // closed after its source has been switched off.
    io_->renderer->set_is_recording(false);
    io_->renderer->set_recording_channel_index(AudioRenderer::no_channel);
    if (std::optional<FinishedRecording> finished = io_->recording->finish()) {
      finished_path = finished->path.string();
      auto buffer = DeferredShared<ChunkedLpcmBuffer>::make(
          collector_, collector_, AudioBufferId(finished->path), finished->channel_count,
          finished->sample_rate, finished->frame_count);
      // Registered before any chunk is decoded, so that the take can be looked up by its id as
      // soon as the caller sees the update; the chunks arrive later through `update()`.
      registry_.insert(buffer);
      send_import(import_command::Decode{std::move(buffer), true, finished->file_closed});
    }
  }
  updates_.emplace_back(engine_update::RecordingStateChanged{is_recording(), finished_path});
}

// Gives a plugin back to the host through the updates. The host may dispose of it after that, so
// it must no longer be in the layout or mounted in a renderer that is in use.
void AudioEngine::hand_back(void* handle) {
  updates_.emplace_back(engine_update::PluginReturned{handle});
}

// A null handle would match an empty slot, so callers test for null first.
bool AudioEngine::layout_holds(void* handle) const {
  return std::any_of(plugin_layout_.begin(), plugin_layout_.end(),
                     [handle](const PluginLayoutEntry& entry) { return entry.handle == handle; });
}

// Applies a command to the layout, which holds what all commands so far add up to, whether or not
// the audio thread has carried them out. Answers the handles that were in the slots before:
// mounting B over A answers A. The list can contain nulls, duplicates and handles that the new
// layout still holds.
std::vector<void*> AudioEngine::record_in_layout(const MountingCommand& command) {
  std::vector<void*> taken_out;
  if (const auto* mount = std::get_if<mounting_command::Mount>(&command)) {
    // A mount or unmount exchanges just the handle, so the slot keeps its bypass flag. An index
    // out of range leaves the layout alone.
    if (const auto index = layout_index(mount->channel, mount->slot)) {
      taken_out.push_back(std::exchange(plugin_layout_[*index].handle, mount->handle));
    }
  } else if (const auto* unmount = std::get_if<mounting_command::Unmount>(&command)) {
    if (const auto index = layout_index(unmount->channel, unmount->slot)) {
      taken_out.push_back(std::exchange(plugin_layout_[*index].handle, nullptr));
    }
  } else if (const auto* layout = std::get_if<mounting_command::UpdateSlotLayout>(&command)) {
    for (const PluginLayoutEntry& entry : plugin_layout_) {
      taken_out.push_back(entry.handle);
    }
    plugin_layout_ = layout->entries;
  }
  return taken_out;
}

// The layout is updated first, even if the command has to wait, because a new context is set up
// from the layout and not from the waiting commands. With a context, `taken_out` is not used: the
// audio thread may still be processing those handles, and they come back through
// `take_returned_handle()`.
void AudioEngine::send_plugin_command(const MountingCommand& command) {
  std::vector<void*> taken_out = record_in_layout(command);
  if (!io_) {
    // No audio thread has seen any handle yet: one that left the layout can go at once.
    std::sort(taken_out.begin(), taken_out.end());
    taken_out.erase(std::unique(taken_out.begin(), taken_out.end()), taken_out.end());
    for (void* handle : taken_out) {
      if (handle != nullptr && !layout_holds(handle)) {
        hand_back(handle);
      }
    }
    return;
  }
  // Once one command waits, later ones queue behind it without trying the ring. If a mount waited
  // and the unmount of the same slot overtook it, the plugin would end up mounted.
  if (!unsent_plugin_commands_.empty() || !io_->plugins.send(command)) {
    unsent_plugin_commands_.push_back(command);  // the ring is full while no device runs
  }
}

// Empties the plugin queues before a context is replaced. Returned handles have left their slots
// and go back at once. Handles from commands that were not carried out go into `discarded`
// instead, since the layout may still want them mounted; the caller decides once the new context
// exists.
void AudioEngine::retire_plugin_commands(std::vector<void*>& discarded) {
  if (io_) {
    while (std::optional<void*> handle = io_->plugins.take_returned_handle()) {
      hand_back(*handle);
    }
    while (std::optional<MountingCommand> command = io_->plugins.take_unapplied_command()) {
      add_handles(*command, discarded);
    }
  }
  for (const MountingCommand& command : unsent_plugin_commands_) {
    add_handles(command, discarded);
  }
  unsent_plugin_commands_.clear();
}

// An empty `channel` means the master strip, here and in the other plugin methods.
void AudioEngine::mount_plugin_for_channel(std::optional<std::size_t> channel, std::size_t slot,
                                           void* handle) {
  send_plugin_command(mounting_command::Mount{channel, slot, handle});
}

void AudioEngine::unmount_plugin_for_channel(std::optional<std::size_t> channel, std::size_t slot) {
  send_plugin_command(mounting_command::Unmount{channel, slot});
}

void AudioEngine::bypass_plugin_for_channel(std::optional<std::size_t> channel, std::size_t slot,
                                            bool bypassed) {
  const auto index = layout_index(channel, slot);
  if (!index) {
    return;
  }
  // Recorded even without a context, so that the layout sent to the next one carries the flag.
  plugin_layout_[*index].bypassed = bypassed;
  if (!io_) {
    return;
  }
  AudioRenderer& renderer = *io_->renderer;
  // `layout_index()` has already rejected a channel past the last strip. The cast gives both
  // branches the common base type that the conditional needs.
  OutputStrip* strip = channel ? static_cast<OutputStrip*>(renderer.output_at_index(*channel))
                               : &renderer.master_output();
  // Written straight to the live slot rather than sent as a command: the flag is a single atomic
  // value and no handle changes owner.
  strip->plugin_slots()[slot].set_bypassed(bypassed);
}

void AudioEngine::unmount_all_plugins() {
  for (std::size_t index = 0; index < plugin_layout_size; ++index) {
    // The reverse of `layout_index()`: index 9 is strip 2, slot 1. The strip number after the last
    // channel is the master and becomes an empty `channel`.
    const std::size_t strip = index / plugin_slots_per_strip;
    const std::size_t slot = index % plugin_slots_per_strip;
    const std::optional<std::size_t> channel =
        strip < max_output_channels ? std::optional(strip) : std::nullopt;
    const AudioRenderer* live = renderer();
    const OutputStrip* live_strip =
        live == nullptr ? nullptr
        : channel       ? static_cast<const OutputStrip*>(live->output_at_index(*channel))
                        : &live->master_output();
    // The live slot is checked too, because the layout runs ahead of the audio thread: a slot
    // already empty in the layout can still be mounted. Slots empty in both get no command, which
    // saves space in the ring.
    if (plugin_layout_[index].handle != nullptr ||
        (live_strip != nullptr && live_strip->plugin_slots()[slot].is_mounted())) {
      send_plugin_command(mounting_command::Unmount{channel, slot});
    }
  }
}

void AudioEngine::update_plugin_slot_layout(
    const std::array<PluginLayoutEntry, plugin_layout_size>& entries) {
  send_plugin_command(mounting_command::UpdateSlotLayout{entries});
}

// `pending` comes before `current` because it is the later of the two. Without a context the
// answer is a default, empty sequence.
DeferredShared<PlaybackSequence> AudioEngine::newest_sequence() {
  const AudioRenderer* live = renderer();
  // The newest sequence handed over, even when the audio thread has not taken it yet: an export
  // started right after an edit or a reload renders what the project holds now.
  return !live                    ? DeferredShared<PlaybackSequence>::make(collector_)
         : io_->sequences.pending ? *io_->sequences.pending
         : io_->sequences.current ? *io_->sequences.current
                                  : live->current_sequence();
}

// Builds a renderer separate from the live one, with the newest sequence and the live strips'
// settings. `substitutions` maps each live plugin handle to the copy that is to run in its place.
std::shared_ptr<AudioRenderer> AudioEngine::make_offline_renderer(
    std::uint16_t channels, std::uint32_t sample_rate, std::uint32_t block_size,
    const std::unordered_map<void*, void*>& substitutions) {
  const AudioRenderer* live = renderer();
  auto offline =
      std::make_shared<AudioRenderer>(collector_, sample_rate, block_size, 0, channels,
                                      newest_sequence(), live ? live->plugin_function() : nullptr);
  if (live) {
    live->copy_output_node_parameters_to(*offline);
  }
  const auto substitute = [&substitutions](OutputStrip& strip) {
    for (std::size_t slot = 0; slot < plugin_slots_per_strip; ++slot) {
      if (void* handle = strip.plugin_slots()[slot].handle()) {
        auto copy = substitutions.find(handle);
        // The copied strips still hold the live handles here, so this must follow the copying
        // above. A plugin without a copy is taken out of the chain: left in, the same instance
        // would be processed by the audio thread and the export at once.
        strip.update_plugin_handle(slot, copy == substitutions.end() ? nullptr : copy->second);
      }
    }
  };
  for (std::size_t channel = 0; channel < max_output_channels; ++channel) {
    substitute(*offline->output_at_index(channel));
  }
  substitute(offline->master_output());
  // Nothing reads the meters of an offline render, so the work is spared.
  offline->set_metering(false);
  offline->set_is_playing(true);
  return offline;
}

namespace {

// An export with the encoder's defaults and neither details nor a loudness target.
ExportRequest plain_export_request(const std::filesystem::path& path, bool is_mp3,
                                   std::uint16_t channels, std::uint32_t sample_rate,
                                   std::uint32_t block_size,
                                   std::optional<ChapterSequence> chapters) {
  ExportRequest request;
  request.path = path;
  request.is_mp3 = is_mp3;
  request.channel_count = channels;
  request.sample_rate = sample_rate;
  request.block_size = block_size;
  request.chapters = std::move(chapters);
  return request;
}

}  // namespace

void AudioEngine::export_to_file(const std::filesystem::path& path, bool is_mp3,
                                 std::uint16_t channels, std::uint32_t sample_rate,
                                 std::uint32_t block_size, std::optional<ChapterSequence> chapters,
                                 const std::unordered_map<void*, void*>& substitutions) {
  export_episode(
      plain_export_request(path, is_mp3, channels, sample_rate, block_size, std::move(chapters)),
      substitutions);
}

void AudioEngine::export_to_file_at_loudness(const std::filesystem::path& path, bool is_mp3,
                                             std::uint16_t channels, std::uint32_t sample_rate,
                                             std::uint32_t block_size,
                                             std::optional<ChapterSequence> chapters,
                                             LoudnessTarget target,
                                             const std::unordered_map<void*, void*>& measuring,
                                             const std::unordered_map<void*, void*>& writing) {
  ExportRequest request =
      plain_export_request(path, is_mp3, channels, sample_rate, block_size, std::move(chapters));
  // Setting the target is what makes `export_episode()` build the second renderer and use the
  // `writing` handles.
  request.loudness = target;
  export_episode(std::move(request), measuring, writing);
}

// Prepares everything on the calling thread and hands it to the export worker, so later edits to
// the project's sequence do not reach this export. Progress and the end arrive through
// `drain_export_results()`.
void AudioEngine::export_episode(ExportRequest request,
                                 const std::unordered_map<void*, void*>& substitutions,
                                 const std::unordered_map<void*, void*>& writing) {
  export_command::Start start;
  start.renderer = make_offline_renderer(request.channel_count, request.sample_rate,
                                         request.block_size, substitutions);
  // Reaching a target takes two renderings, and plugins keep state between blocks. The second
  // therefore has its own renderer and plugin copies, and does not start with what the first left
  // behind.
  if (request.loudness) {
    start.writing_renderer = make_offline_renderer(request.channel_count, request.sample_rate,
                                                   request.block_size, writing);
  }
  if (request.chapters) {
    // The chapters get their end from the length of the sequence that will be rendered, and must
    // be finalised before they are moved into the command.
    request.chapters->finalise(start.renderer->current_sequence()->length());
  }
  start.chapters = std::move(request.chapters);
  start.path = std::move(request.path);
  start.is_mp3 = request.is_mp3;
  start.channel_count = request.channel_count;
  start.sample_rate = request.sample_rate;
  start.block_size = request.block_size;
  start.loudness = request.loudness;
  start.episode = std::move(request.episode);
  start.mp3_kbps = request.mp3_kbps;
  start.mp3_variable = request.mp3_variable;
  start.json_chapters = request.json_chapters;
  start.published_path = std::move(request.published_path);
  // If the worker has ended, the log line is the only sign: no update follows.
  if (!exporter_.send(std::move(start))) {
    log_line("[ERROR] failed to send command: the export worker has ended");
  }
}

// Renders offline like an export, but the command names no file. The outcome arrives as a
// `LoudnessMeasured` update and, if there is a value, in `loudness_report_`.
void AudioEngine::measure_loudness(std::uint16_t channels, std::uint32_t sample_rate,
                                   std::uint32_t block_size,
                                   const std::unordered_map<void*, void*>& substitutions) {
  if (!exporter_.send(export_command::Measure{
          make_offline_renderer(channels, sample_rate, block_size, substitutions), channels,
          sample_rate, block_size})) {
    log_line("[ERROR] failed to send command: the export worker has ended");
  }
}

// Only asks. The export counts as ended when the worker's `Cancelled` result has been drained.
void AudioEngine::cancel_export() {
  if (!exporter_.send(export_command::Cancel{})) {
    log_line("[ERROR] failed to send command: the export worker has ended");
  }
}

void AudioEngine::drain_export_results() {
  while (std::optional<ExportResult> result = exporter_.try_receive()) {
    if (std::holds_alternative<export_result::Started>(*result)) {
      updates_.emplace_back(engine_update::ExportStarted{});
    } else if (const auto* progress = std::get_if<export_result::Progress>(&*result)) {
      // The worker reports after every 32 frames; within one update only the latest counts.
      if (!updates_.empty() &&
          std::holds_alternative<engine_update::ExportProgress>(updates_.back())) {
        // Merges only with a progress update that is last in the list, so the order relative to
        // other updates stays as it was.
        updates_.back() = engine_update::ExportProgress{progress->total, progress->position};
      } else {
        updates_.emplace_back(engine_update::ExportProgress{progress->total, progress->position});
      }
    } else if (const auto* completed = std::get_if<export_result::Completed>(&*result)) {
      // An export that measured nothing leaves the earlier report in place.
      if (completed->loudness) {
        loudness_report_ = completed->loudness;  // in place before anyone hears of the end
      }
      export_warnings_ = completed->warnings;
      updates_.emplace_back(
          engine_update::ExportFinished{completed->path.string(), completed->error});
    } else if (const auto* failed = std::get_if<export_result::FailedToStart>(&*result)) {
      export_warnings_.clear();
      // Reported as finished too, so that whoever waits for the export stops waiting.
      updates_.emplace_back(engine_update::ExportFinished{"", failed->error});
    } else if (std::holds_alternative<export_result::Cancelled>(*result)) {
      export_warnings_.clear();
      // An empty path without an error means cancelled; an empty path with an error means the
      // export did not start.
      updates_.emplace_back(engine_update::ExportFinished{"", std::nullopt});
    } else if (const auto* measured = std::get_if<export_result::Measured>(&*result)) {
      if (measured->loudness) {
        loudness_report_ = measured->loudness;
      }
      updates_.emplace_back(engine_update::LoudnessMeasured{measured->error});
    }
  }
}

// Takes effect only while a context exists. If the ring is full, the sender keeps the sequence and
// `update()` tries again.
void AudioEngine::reset_playback_sequence(PlaybackSequence sequence) {
  if (io_) {
    io_->sequences.send(DeferredShared<PlaybackSequence>::make(collector_, std::move(sequence)));
  }
}

void AudioEngine::send_import(ImportCommand command) {
  if (!importer_.send(std::move(command))) {
    log_line("[ERROR] failed to send command: the decoding worker has ended");
  }
}

void AudioEngine::create_buffer_from_file(const std::filesystem::path& path) {
  const AudioBufferId id(path);
  // A file already registered is answered from the registry without another decode, even if its
  // chunks are still arriving. Otherwise the worker probes the file, and the update comes when
  // `handle()` receives the file information.
  if (const auto existing = registry_.get_lpcm_data(id)) {
    updates_.emplace_back(engine_update::BufferCreated{
        id.get(), duration_of(existing->len(), existing->sample_rate())});
    return;
  }
  send_import(import_command::Probe{path});
}

DeferredShared<ChunkedLpcmBuffer> AudioEngine::get_lpcm_data(const AudioBufferId& id) const {
  return registry_.get_lpcm_data(id);
}

// Looks in three places in turn: the master cache under its reserved id, the registered buffers,
// then the take being recorded, which has no registered buffer until it is stopped. An id found in
// none of them gives nullopt.
std::optional<std::vector<DecimatedSample>> AudioEngine::get_decimated_data(
    const AudioBufferId& id, double start, double end, double pixels_per_second) const {
  if (id.get() == AudioBufferId::master_cache().get()) {
    if (!io_) {
      return std::nullopt;
    }
    return io_->master_cache.buffer()->get_decimated_data_for_region(start, end, pixels_per_second);
  }
  if (auto columns = registry_.get_decimated_data(id, start, end, pixels_per_second)) {
    return columns;
  }
  if (io_ && io_->recording->active_path() && AudioBufferId(*io_->recording->active_path()) == id) {
    return io_->recording->live_waveform()->get_decimated_samples(start, end, pixels_per_second);
  }
  return std::nullopt;
}

void AudioEngine::handle(import_result::FileInformation& result) {
  auto buffer = DeferredShared<ChunkedLpcmBuffer>::make(collector_, collector_, result.id,
                                                        result.channel_count, result.sample_rate,
                                                        result.frame_count);
  // The size is known but no chunk is decoded yet. Registering and announcing the buffer before
  // asking for the decode means `BufferCreated` comes ahead of its `BufferUpdated` updates.
  registry_.insert(buffer);
  updates_.emplace_back(engine_update::BufferCreated{
      result.id.get(), duration_of(result.frame_count, result.sample_rate)});
  send_import(import_command::Decode{std::move(buffer), false});
}

void AudioEngine::handle(import_result::Chunk& result) {
  if (result.index < result.buffer->number_of_chunks()) {
    // The buffer is shared with the registry, so the chunk becomes visible to readers there. It is
    // moved out of the result, which is why the handlers take a non-const reference.
    result.buffer->set(result.index, std::move(*result.chunk));
  }
  updates_.emplace_back(engine_update::BufferUpdated{result.buffer->id().get()});
}

void AudioEngine::handle(import_result::Failure& result) {
  std::ostringstream line;  // the path in double quotes, as a path prints itself
  line << "[ERROR] failed decode file '" << result.path << "' ('" << result.error << "')";
  log_line(line.str());
  updates_.emplace_back(engine_update::ImportFailed{result.path.string(), result.error});
}

void AudioEngine::handle(import_result::Completed& result) {
  if (!result.quiet) {
    updates_.emplace_back(engine_update::BufferCompleted{result.path.string()});
  }
}

// One round of housekeeping: frees memory, retries what was refused, then collects results from
// the audio thread and the workers. Each update is answered once.
std::vector<AudioEngineUpdate> AudioEngine::update() {
  // Shared objects that were let go elsewhere are freed here, away from the audio thread, for
  // about a millisecond per call so that a large backlog does not hold up the caller.
  collector_.collect_for(std::chrono::milliseconds(1));
  if (io_) {
    if (io_->sequences.pending) {
      // `send()` takes its argument by value, so the sequence has left `pending` before `send()`
      // resets or refills it.
      io_->sequences.send(std::move(*io_->sequences.pending));
    }
    if (std::optional<RecordingWriteFailure> failure = io_->recording->update()) {
      log_line("[ERROR] failed to write the recording '" + failure->path.string() +
               "': " + failure->error);
      // The failure can belong to a take that was already stopped. Comparing the paths keeps it
      // from ending a newer recording.
      if (io_->recording->active_path() == failure->path) {
        stop_recording();  // keeps and reads back what reached the file
      }
      updates_.emplace_back(engine_update::RecordingFailed{failure->path.string(), failure->error});
    }
    // A command leaves the list only after the ring has accepted it, so a refused one stays in
    // front and the order holds.
    while (!unsent_plugin_commands_.empty() && io_->plugins.send(unsent_plugin_commands_.front())) {
      unsent_plugin_commands_.pop_front();
    }
    while (std::optional<void*> handle = io_->plugins.take_returned_handle()) {
      hand_back(*handle);
    }
    if (io_->master_cache.update()) {
      updates_.emplace_back(engine_update::MasterCacheUpdated{});
    }
  }
  // Runs before the exports are drained and until the worker has nothing ready; a file information
  // result handled here sends the next command to the same worker.
  while (std::optional<ImportResult> result = importer_.try_receive()) {
    std::visit([this](auto& r) { handle(r); }, *result);
  }
  drain_export_results();
  // Hands over the list and leaves an empty one for the next round.
  return std::exchange(updates_, {});
}

}  // namespace orvo

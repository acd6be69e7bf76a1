/*
 * Fetches the engine's decimated samples for a stretch of audio and copies them into a Qt list, so
 * the engine's array can be released before the method returns.
 */
#include "shell/QmlAudioEngine.h"

#include <memory>

namespace vorrand::vexal {

QList<OrvoDecimatedSample> QmlAudioEngine::GetDecimatedData(const QString& audio_id, double start,
                                                            double end, double pixels_per_second) {
  // The temporary UTF-8 bytes of the id live until the copy call has returned, which is as long as
  // their pointer is needed here.
  const std::unique_ptr<OrvoDecimatedSampleArray, decltype(&orvo_decimated_sample_array_release)>
      columns(orvo_audio_engine_copy_decimated_samples(&engine_, audio_id.toUtf8().constData(),
                                                       start, end, pixels_per_second),
              &orvo_decimated_sample_array_release);
  QList<OrvoDecimatedSample> result;
  const std::uint64_t length = orvo_decimated_sample_array_get_length(columns.get());
  result.reserve(static_cast<qsizetype>(length));
  for (std::uint64_t i = 0; i < length; ++i) {
    result.append(orvo_decimated_sample_array_get_at_index(columns.get(), i));
  }
  return result;
}

}  // namespace vorrand::vexal

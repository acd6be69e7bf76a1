#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "hosting/audio_connection.h"
#include "orvo.h"

namespace vorrand::vexal {

// The engine and the audio connection as one value that QML items take as a property. Holds
// neither. UI thread only.
class QmlAudioEngine : public QObject {
  Q_OBJECT

 public:
  QmlAudioEngine(OrvoAudioEngine& engine, AudioConnection& connection)
      : engine_(engine), connection_(connection) {}

  AudioConnection& GetAudioConnection() { return connection_; }
  OrvoAudioEngine& GetEngine() { return engine_; }
  // One waveform column per pixel of [start, end) at the given zoom.
  QList<OrvoDecimatedSample> GetDecimatedData(const QString& audio_id, double start, double end,
                                              double pixels_per_second);

 private:
  OrvoAudioEngine& engine_;
  AudioConnection& connection_;
};

}  // namespace vorrand::vexal

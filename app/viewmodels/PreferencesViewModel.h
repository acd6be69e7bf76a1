#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "shell/QmlAudioEngine.h"

namespace vorrand::vexal {

// The audio device choices of the preferences window: lists the devices of the audio
// connection and switches them by name. UI thread only; switching blocks while the devices
// reopen.
class PreferencesViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // clang-format off
  Q_PROPERTY(vorrand::vexal::QmlAudioEngine* audioEngine READ GetAudioEngine WRITE SetAudioEngine NOTIFY audioEngineChanged REQUIRED)
  Q_PROPERTY(QStringList inputDevices READ GetInputDevices NOTIFY inputDevicesChanged)
  Q_PROPERTY(int activeInputDeviceIndex READ GetActiveInputDeviceIndex NOTIFY activeInputDeviceIndexChanged)
  Q_PROPERTY(QStringList outputDevices READ GetOutputDevices NOTIFY outputDevicesChanged)
  Q_PROPERTY(int activeOutputDeviceIndex READ GetActiveOutputDeviceIndex NOTIFY activeOutputDeviceIndexChanged)
  // clang-format on

 public:
  explicit PreferencesViewModel(QObject* parent = nullptr);

  QmlAudioEngine* GetAudioEngine() const { return audio_engine_; }
  void SetAudioEngine(QmlAudioEngine* audio_engine);
  QStringList GetInputDevices() const;
  int GetActiveInputDeviceIndex() const { return active_input_; }
  QStringList GetOutputDevices() const;
  int GetActiveOutputDeviceIndex() const { return active_output_; }

  // Lists the devices afresh; the window calls it every time it shows.
  Q_INVOKABLE void fetchAudioDevices();
  Q_INVOKABLE void selectInputDeviceAtIndex(int index);
  Q_INVOKABLE void selectOutputDeviceAtIndex(int index);
  Q_INVOKABLE void playTestSound();
  Q_INVOKABLE QString getSupportedPlugins() const;

 signals:
  void audioEngineChanged();
  void inputDevicesChanged();
  void activeInputDeviceIndexChanged();
  void outputDevicesChanged();
  void activeOutputDeviceIndexChanged();

 private:
  void SwitchAudioDevices();

  QmlAudioEngine* audio_engine_ = nullptr;
  std::vector<std::string> input_devices_;
  int active_input_ = -1;
  std::vector<std::string> output_devices_;
  int active_output_ = -1;
};

}  // namespace vorrand::vexal

#pragma once

#include <QObject>
#include <QTimer>

namespace vorrand::vexal {

// Runs JUCE's message loop inside Qt's event loop on the UI thread, so that hosted plugins'
// editors draw and respond: a short timer hands JUCE its pending messages and window events.
// Create one on the UI thread after the Qt application object.
class JuceMessagePump : public QObject {
 public:
  explicit JuceMessagePump(int interval_ms = 10);
  // Lets JUCE handle everything that is pending now.
  static void DispatchPendingMessages();

 private:
  QTimer timer_;
};

}  // namespace vorrand::vexal

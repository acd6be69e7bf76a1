#include "hosting/juce_message_pump.h"

#include <juce_events/juce_events.h>

// JUCE's dispatch of one batch of pending messages and window events; returns false at once when
// nothing is pending.
namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace vorrand::vexal {

JuceMessagePump::JuceMessagePump(int interval_ms) {
  juce::MessageManager::getInstance();  // this thread becomes JUCE's message thread
  connect(&timer_, &QTimer::timeout, this, &JuceMessagePump::DispatchPendingMessages);
  timer_.start(interval_ms);
}

// Not runDispatchLoopUntil(0): it sleeps a millisecond whenever nothing is pending, which held
// the UI thread for a tenth of the time. A bound on the batches keeps a plugin that posts without
// end from taking the thread.
void JuceMessagePump::DispatchPendingMessages() {
  constexpr int most_batches = 64;
  for (int batch = 0; batch < most_batches && juce::dispatchNextMessageOnSystemQueue(true);
       ++batch) {
  }
}

}  // namespace vorrand::vexal

/*
 * Lets a Qt timer drive JUCE's message queue, so that the thread which constructs the pump serves
 * both toolkits from its Qt event loop.
 */
#include "hosting/juce_message_pump.h"

#include <juce_events/juce_events.h>

namespace vorrand::vexal {

JuceMessagePump::JuceMessagePump(int interval_ms) {
  juce::MessageManager::getInstance();  // this thread becomes JUCE's message thread
  connect(&timer_, &QTimer::timeout, this, &JuceMessagePump::DispatchPendingMessages);
  timer_.start(interval_ms);
}

void JuceMessagePump::DispatchPendingMessages() {
  juce::MessageManager::getInstance()->runDispatchLoopUntil(0);
}

}  // namespace vorrand::vexal

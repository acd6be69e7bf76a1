// A small VST3 effect the scanner tests load. The same binary also serves as a plugin that crashes
// the scanner: it aborts the process as soon as it is loaded from a bundle whose name contains
// "Crashing".
#include <dlfcn.h>

#include <JuceHeader.h>

#include <cstdlib>
#include <cstring>

namespace {

__attribute__((constructor)) void abort_when_loaded_as_the_crashing_copy() {
  Dl_info module{};
  if (dladdr(reinterpret_cast<void*>(&abort_when_loaded_as_the_crashing_copy), &module) != 0 &&
      module.dli_fname != nullptr && std::strstr(module.dli_fname, "Crashing") != nullptr) {
    std::abort();
  }
}

// Passes its input through unchanged.
class TestEffect : public juce::AudioProcessor {
 public:
  TestEffect()
      : AudioProcessor(BusesProperties()
                           .withInput("Input", juce::AudioChannelSet::stereo())
                           .withOutput("Output", juce::AudioChannelSet::stereo())) {}

  const juce::String getName() const override { return JucePlugin_Name; }
  void prepareToPlay(double, int) override {}
  void releaseResources() override {}
  void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
  double getTailLengthSeconds() const override { return 0.0; }
  bool acceptsMidi() const override { return false; }
  bool producesMidi() const override { return false; }
  juce::AudioProcessorEditor* createEditor() override { return nullptr; }
  bool hasEditor() const override { return false; }
  int getNumPrograms() override { return 1; }
  int getCurrentProgram() override { return 0; }
  void setCurrentProgram(int) override {}
  const juce::String getProgramName(int) override { return {}; }
  void changeProgramName(int, const juce::String&) override {}
  void getStateInformation(juce::MemoryBlock&) override {}
  void setStateInformation(const void*, int) override {}
};

}  // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() {
  return new TestEffect();
}

// A hosted plugin's own editor, embedded in a Qt window on a real (virtual) X display, with
// JUCE's message loop running inside Qt's.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <optional>

#include "hosting/audio_plugin_description.h"
#include "hosting/audio_plugin_editor.h"
#include "hosting/audio_plugin_instance.h"
#include "hosting/audio_plugin_loader.h"
#include "hosting/juce_message_pump.h"
#include "hosting/plugin_editor_windows.h"
#include "xvfb_server.h"

namespace vorrand::vexal {
namespace {

// An LV2 plugin from Debian's lsp-plugins with an editor of its own.
constexpr const char* plugin_with_editor = "http://lsp-plug.in/plugins/lv2/comp_delay_x2_stereo";

AudioPluginWindow* window_of(const AudioPluginInstance& instance) {
  auto* editor = dynamic_cast<AudioPluginEditor*>(instance.Editor());
  return editor != nullptr ? &editor->Window() : nullptr;
}

void run_events_for(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    JuceMessagePump::DispatchPendingMessages();
  }
}

TEST(PluginEditorWindow, OpensSizedToTheEditorAndClosesWhenTheUserClosesIt) {
  AudioPluginLoader loader;
  JuceMessagePump pump;
  juce::OwnedArray<juce::PluginDescription> found;
  juce::LV2PluginFormat().findAllTypesForFile(found, plugin_with_editor);
  ASSERT_FALSE(found.isEmpty()) << "lsp-plugins-lv2 is not installed";
  testing::internal::CaptureStdout();
  auto created = AudioPluginDescription(*found[0]).CreatePluginInstance(loader, 44100, 2, 256);
  testing::internal::GetCapturedStdout();
  auto* instance = static_cast<AudioPluginInstance*>(created.get());
  ASSERT_NE(instance, nullptr);

  instance->ShowEditor();
  run_events_for(300);
  ASSERT_TRUE(instance->IsShowingEditor());
  AudioPluginWindow* window = window_of(*instance);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_GT(window->width(), 0);
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->title().toStdString(), instance->GetJuceInstance()->getName().toStdString());

  window->close();  // as the user closing it: the editor goes at the next check
  EXPECT_FALSE(instance->IsShowingEditor());
  EXPECT_EQ(window_of(*instance), nullptr);
  instance->ShowEditor();
  run_events_for(100);
  instance->CloseEditor();
  EXPECT_FALSE(instance->IsShowingEditor());
}

}  // namespace
}  // namespace vorrand::vexal

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const bool listing = ::testing::GTEST_FLAG(list_tests);
  std::optional<halvory::testing::XvfbServer> display;
  if (!listing) {
    display.emplace();
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication application(argc, argv);
  vorrand::vexal::install_plugin_editor_windows();
  // Shuts JUCE down (its timer thread included) before the program's statics go.
  const juce::ScopedJuceInitialiser_GUI juce_runtime;
  return RUN_ALL_TESTS();
}

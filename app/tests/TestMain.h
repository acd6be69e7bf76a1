#pragma once

#include <QStandardPaths>
#include <QtTest>

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "fixture_files.h"
#include "shell/Application.h"
#include "shell/DrawingChoice.h"
#include "xvfb_server.h"

namespace vorrand::vexal::testing {

enum class Display { Offscreen, Xvfb };

// Runs one Qt Test class the way Halvory runs: an Application object, JUCE's runtime, and a home
// folder of its own so that the local data, music and plugin folders start empty.
template <typename TestClass>
int run_shell_test(int argc, char** argv, Display display = Display::Offscreen) {
  const halvory::testing::TemporaryFolder home("shell-test-home");
  ::setenv("HOME", home.path().c_str(), 1);
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_MUSIC_DIR"}) {
    ::unsetenv(variable);
  }
  // A desktop session has one; Qt warns without it.
  const auto runtime = home.path() / "runtime";
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  std::optional<halvory::testing::XvfbServer> x_server;
  if (display == Display::Xvfb) {
    x_server.emplace();
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  qputenv("QT_QUICK_CONTROLS_STYLE", "Basic");
  Application application(argc, argv);
  application.setOrganizationName("Halvory");
  application.setApplicationName("Halvory");
  choose_drawing();
  const juce::ScopedJuceInitialiser_GUI juce_runtime;
  TestClass test;
  return QTest::qExec(&test, argc, argv);
}

}  // namespace vorrand::vexal::testing

#define HALVORY_SHELL_TEST_MAIN(TestClass, display)                                 \
  int main(int argc, char** argv) {                                                 \
    return vorrand::vexal::testing::run_shell_test<TestClass>(argc, argv, display); \
  }

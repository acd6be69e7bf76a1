// Halvory's entry point: creates the long-lived objects in a fixed order, connects the audio
// device to the engine, publishes the view models to QML, drives the front end from three
// timers and tears everything down in an order that never leaves the audio thread with a
// dangling object.

#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTimer>
#include <QUrl>
#include <QtQml>

#include <juce_events/juce_events.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "hosting/audio_connection.h"
#include "hosting/audio_plugin_list_view_model.h"
#include "hosting/audio_plugin_loader.h"
#include "hosting/audio_plugin_scanner.h"
#include "hosting/juce_message_pump.h"
#include "hosting/plugin_catalogue_files.h"
#include "kelto.h"
#include "orvo.h"
#include "shell/Application.h"
#include "shell/EngineAudioCallback.h"
#include "shell/QmlAudioEngine.h"
#include "shell/QmlLogger.h"
#include "shell/QmlRegistrations.h"
#include "shell/QmlViewContext.h"
#include "shell/StartupArgument.h"
#include "shell/TerminationSignals.h"
#include "viewmodels/ProjectViewModel.h"

using namespace vorrand::vexal;

int main(int argc, char** argv) {
  qInstallMessageHandler(qml_logger);
  QQuickStyle::setStyle("Basic");
  auto application = std::make_unique<Application>(argc, argv);
  application->setOrganizationName("Halvory");
  application->setApplicationName("Halvory");
  quit_on_termination_signals(*application);
  const QString startup_file = startup_project_argument(application->arguments());
  // JUCE's runtime, and its message loop pumped from Qt's, for plugins and their editors.
  std::optional<juce::ScopedJuceInitialiser_GUI> juce_runtime(std::in_place);
  std::optional<JuceMessagePump> juce_pump(std::in_place);

  auto scanner = std::make_unique<AudioPluginScanner>(
      plugin_list_persistence_file_url().toLocalFile().toUtf8().toStdString());
  auto loader = std::make_unique<AudioPluginLoader>();
  OrvoAudioEngine* engine = orvo_audio_engine_create();
  if (engine == nullptr) {
    std::puts("failed to create audio engine, aborting");
    return 1;
  }
  KeltoController* controller = kelto_controller_create();
  if (controller == nullptr) {
    std::puts("failed to create data model for the project, aborting");
    orvo_audio_engine_release(engine);
    return 1;
  }
  auto project =
      std::make_unique<ProjectViewModel>(*application, *controller, *engine, *scanner, *loader);
  auto connection =
      std::make_unique<AudioConnection>(make_engine_audio_callback(*engine, *loader, *project));
  auto audio_engine = std::make_unique<QmlAudioEngine>(*engine, *connection);
  auto qml = std::make_unique<QQmlApplicationEngine>();
  auto view_context = std::make_unique<QmlViewContext>();
  register_qml_types(*view_context, *audio_engine, *project);
  qml->load(QUrl("qrc:/MainWindow.qml"));

  auto update_timer = std::make_unique<QTimer>();
  QObject::connect(update_timer.get(), &QTimer::timeout, project.get(), &ProjectViewModel::Update);
  update_timer->start(8);
  auto autosave_timer = std::make_unique<QTimer>();
  QObject::connect(autosave_timer.get(), &QTimer::timeout, project.get(),
                   &ProjectViewModel::PerformAutoSave);
  autosave_timer->start(5000);
  auto open_timer = std::make_unique<QTimer>();
  open_timer->setSingleShot(true);
  QObject::connect(open_timer.get(), &QTimer::timeout, project.get(), [&] {
    if (!startup_file.isEmpty()) {
      emit project->receivedFileOpenEvent(QUrl::fromLocalFile(startup_file));
    }
  });
  open_timer->start(0);

  const int status = QGuiApplication::exec();
  connection->Stop();
  std::printf("application about to exit with status code %d\n", status);
  std::fflush(stdout);

  open_timer.reset();
  autosave_timer.reset();
  update_timer.reset();
  view_context.reset();
  qml.reset();
  audio_engine.reset();
  connection.reset();
  // The export worker may still run plugin copies that the view model owns: end it, and the
  // engine with it, before the view model goes.
  project->CancelExport();
  orvo_audio_engine_release(engine);
  project.reset();
  kelto_controller_destroy(controller);
  loader.reset();
  scanner.reset();
  juce_pump.reset();
  juce_runtime.reset();
  application.reset();
  return status;
}

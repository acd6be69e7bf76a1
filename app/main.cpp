// Halvory's entry point: creates the long-lived objects in a fixed order, connects the audio
// device to the engine, publishes the view models to QML, drives the front end from three
// timers and tears everything down in an order that never leaves the audio thread with a
// dangling object.

#include <QCommandLineParser>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTimer>
#include <QUrl>
#include <QtQml>

#include <juce_events/juce_events.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

#include "hosting/audio_connection.h"
#include "hosting/juce_message_pump.h"
#include "hosting/plugin_catalogue_files.h"
#include "hosting/plugin_editor_windows.h"
#include "session/ProjectSession.h"
#include "shell/Application.h"
#include "shell/DrawingChoice.h"
#include "shell/EngineAudioCallback.h"
#include "shell/QmlAudioEngine.h"
#include "shell/QmlLogger.h"
#include "shell/QmlSingletons.h"
#include "shell/QmlViewContext.h"
#include "support/StartupArgument.h"
#include "support/TerminationSignals.h"
#include "support/VersionText.h"
#include "viewmodels/ProjectViewModel.h"

using namespace vorrand::vexal;

// The QML modules of the view models and the views, linked in as static plugins.
Q_IMPORT_QML_PLUGIN(Vexal_ViewModelsPlugin)
Q_IMPORT_QML_PLUGIN(Vexal_ViewsPlugin)

static_assert(std::string_view(ApplicationInfoViewModel::app_version) == HALVORY_VERSION,
              "the version the program reports and the package's differ");

namespace {

// Wrong arguments, as for halvory-cli.
constexpr int usage_error = 2;

// Reads the command line before a window, a device or the engine exists, so that --help and
// --version answer without a display. Returns the exit status when the program is done.
std::optional<int> read_command_line(int argc, char** argv, QString& startup_file) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    arguments << QString::fromLocal8Bit(argv[i]);
  }
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Halvory, a multitrack audio editor for podcasts and spoken word.\n"
      "Without PROJECT it starts with a new, untitled project.");
  const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
  const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
  const QCommandLineOption new_project(
      "new", "Start with a new, untitled project (the desktop entry's New Project).");
  parser.addOptions({help, version, new_project});
  // Qt's own options for graphical programs, which Qt reads with one dash ("-platform xcb").
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  QList<QCommandLineOption> qt_options{
      QCommandLineOption("platform", "", "name"), QCommandLineOption("platformtheme", "", "name"),
      QCommandLineOption("display", "", "display"),
      QCommandLineOption("qwindowgeometry", "", "geometry"), QCommandLineOption("reverse", "")};
  for (QCommandLineOption& option : qt_options) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  parser.addPositionalArgument("PROJECT", "The project file to open once the window is shown.",
                               "[PROJECT]");
  const auto fail = [](QString problem) {
    if (problem.endsWith('.')) {
      problem.chop(1);
    }
    std::fprintf(stderr, "Halvory: %s (see Halvory --help)\n", qPrintable(problem));
    return usage_error;
  };
  if (!parser.parse(arguments)) {
    return fail(parser.errorText());
  }
  if (parser.isSet(help)) {
    // Without an application object Qt cannot name the program in the usage line.
    std::fputs(qPrintable(parser.helpText().replace("<executable_name>", "Halvory")), stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    print_version("Halvory");
    return 0;
  }
  const QStringList projects = parser.positionalArguments();
  if (projects.size() > 1) {
    return fail("one PROJECT at most");
  }
  if (parser.isSet(new_project) && !projects.isEmpty()) {
    return fail("--new and a PROJECT exclude each other");
  }
  startup_file = startup_project_argument({arguments.value(0), projects.value(0)});
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  QString startup_file;
  if (const std::optional<int> status = read_command_line(argc, argv, startup_file)) {
    return *status;
  }
  qInstallMessageHandler(qml_logger);
  QQuickStyle::setStyle("Basic");
  auto application = std::make_unique<Application>(argc, argv);
  application->setOrganizationName("Halvory");
  application->setApplicationName("Halvory");
  quit_on_termination_signals(*application);
  // Before the first window: the scene graph's back end is fixed once one exists.
  const DrawingChoice& drawing = choose_drawing();
  qInfo("%s", qPrintable(drawing.Describe()));
  // JUCE's runtime, and its message loop pumped from Qt's, for plugins and their editors.
  std::optional<juce::ScopedJuceInitialiser_GUI> juce_runtime(std::in_place);
  std::optional<JuceMessagePump> juce_pump(std::in_place);
  install_plugin_editor_windows();

  auto session = std::make_unique<ProjectSession>(
      plugin_list_persistence_file_url().toLocalFile().toStdString());
  auto project = std::make_unique<ProjectViewModel>(*application, *session);
  project->SetRefreshRate(refresh_rate(drawing));
  auto connection = std::make_unique<AudioConnection>(
      make_engine_audio_callback(session->engine(), session->loader(), *project));
  auto audio_engine = std::make_unique<QmlAudioEngine>(session->engine(), *connection);
  auto qml = std::make_unique<QQmlApplicationEngine>();
  auto view_context = std::make_unique<QmlViewContext>();
  provide_qml_singletons(*view_context, *audio_engine, *project);
  qml->load(QUrl("qrc:/MainWindow.qml"));

  auto update_timer = std::make_unique<QTimer>();
  QObject::connect(update_timer.get(), &QTimer::timeout, project.get(), &ProjectViewModel::Update);
  QObject::connect(
      project.get(), &ProjectViewModel::tickIntervalChanged, update_timer.get(),
      [timer = update_timer.get()](int milliseconds) { timer->setInterval(milliseconds); });
  update_timer->start(project->TickInterval());
  auto autosave_timer = std::make_unique<QTimer>();
  QObject::connect(autosave_timer.get(), &QTimer::timeout, project.get(),
                   &ProjectViewModel::PerformAutoSave);
  autosave_timer->start(5000);
  auto open_timer = std::make_unique<QTimer>();
  open_timer->setSingleShot(true);
  QObject::connect(open_timer.get(), &QTimer::timeout, project.get(), [&] {
    emit project->startedWith(startup_file.isEmpty() ? QUrl() : QUrl::fromLocalFile(startup_file));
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
  project.reset();
  session.reset();
  juce_pump.reset();
  juce_runtime.reset();
  application.reset();
  return status;
}

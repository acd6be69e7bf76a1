/*
 * Registers with Qt's QML type system what the interface can import: three existing objects as
 * singletons, classes that QML creates itself, and enumerations that it can only read. This has to
 * run before any QML that imports these modules is loaded, or their names do not resolve.
 */
#include "shell/QmlRegistrations.h"

#include <QtQml>

#include "hosting/audio_plugin_list_view_model.h"
#include "shell/FileChooser.h"
#include "shell/QmlAudioEngine.h"
#include "shell/QmlViewContext.h"
#include "viewmodels/ChapterListViewModel.h"
#include "viewmodels/ClipListViewModel.h"
#include "viewmodels/PreferencesViewModel.h"
#include "viewmodels/ProjectFileIOState.h"
#include "viewmodels/ProjectViewModel.h"
#include "viewmodels/PromptMessageType.h"
#include "viewmodels/RecentFileListViewModel.h"
#include "viewmodels/SelectionStyle.h"
#include "viewmodels/TrackListViewModel.h"
#include "views/FadesOverlay.h"
#include "views/ProjectMiniMapView.h"
#include "views/TimeRulerView.h"
#include "views/WaveformView.h"

namespace vorrand::vexal {

namespace {

// Module names as the QML import statements spell them; a change here must be made there too.
constexpr const char* view_models = "Vexal.ViewModels";
constexpr const char* views = "Vexal.Views";
// The error text QML gives when it tries to create one of the enumerations as an object.
constexpr const char* enum_reason = "Not creatable as it is an enum type.";

}  // namespace

void register_qml_types(QmlViewContext& view_context, QmlAudioEngine& audio_engine,
                        ProjectViewModel& project) {
  // The three singletons are registered by address, not copied. Each must outlive the QML engine
  // that uses it and live on that engine's thread.
  qmlRegisterSingletonInstance(views, 1, 0, "ViewContext", &view_context);
  qmlRegisterSingletonInstance(view_models, 1, 0, "AudioEngine", &audio_engine);
  qmlRegisterSingletonInstance(view_models, 1, 0, "Project", &project);
  // QML constructs these types itself, as many as it declares, so each needs a constructor that
  // can be called without arguments.
  qmlRegisterType<AudioPluginListViewModel>(view_models, 1, 0, "AudioPluginListViewModel");
  qmlRegisterType<ChapterListViewModel>(view_models, 1, 0, "ChapterListViewModel");
  qmlRegisterType<ClipListViewModel>(view_models, 1, 0, "ClipListViewModel");
  qmlRegisterType<RecentFileListViewModel>(view_models, 1, 0, "RecentFileListViewModel");
  qmlRegisterType<PreferencesViewModel>(view_models, 1, 0, "PreferencesViewModel");
  qmlRegisterType<TrackListViewModel>(view_models, 1, 0, "TrackListViewModel");
  // Only the meta-object is registered, which gives QML the enumeration's values by name. QML sees
  // the name without the "Class" suffix used in C++.
  qmlRegisterUncreatableMetaObject(SelectionStyleClass::staticMetaObject, view_models, 1, 0,
                                   "SelectionStyle", enum_reason);
  qmlRegisterUncreatableMetaObject(PromptMessageTypeClass::staticMetaObject, view_models, 1, 0,
                                   "PromptMessageType", enum_reason);
  qmlRegisterUncreatableMetaObject(ProjectFileIOStateClass::staticMetaObject, view_models, 1, 0,
                                   "ProjectFileIOState", enum_reason);
  // These go into the views module, so QML that uses them needs that import as well as the one for
  // the view models.
  qmlRegisterType<FileChooser>(views, 1, 0, "FileChooser");
  qmlRegisterType<FadesOverlay>(views, 1, 0, "FadesOverlay");
  qmlRegisterType<ProjectMiniMapView>(views, 1, 0, "ProjectMiniMapView");
  qmlRegisterType<TimeRulerView>(views, 1, 0, "TimeRulerView");
  qmlRegisterType<WaveformView>(views, 1, 0, "WaveformView");
}

}  // namespace vorrand::vexal

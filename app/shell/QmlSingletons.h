#pragma once

namespace vorrand::vexal {

class ProjectViewModel;
class QmlAudioEngine;
class QmlViewContext;

// Provides the singletons of the QML modules "Vexal.ViewModels" ("Project", "AudioEngine") and
// "Vexal.Views" ("ViewContext") to the engines that load QML from now on. They stay owned by the
// caller.
void provide_qml_singletons(QmlViewContext& view_context, QmlAudioEngine& audio_engine,
                            ProjectViewModel& project);

}  // namespace vorrand::vexal

/*
 * Hands three caller-owned objects to the QmlSingleton of their type, from which the create()
 * functions in the QML type declarations later fetch them for an engine.
 */
#include "shell/QmlSingletons.h"

#include "shell/QmlAudioEngine.h"
#include "shell/QmlSingleton.h"
#include "shell/QmlViewContext.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

void provide_qml_singletons(QmlViewContext& view_context, QmlAudioEngine& audio_engine,
                            ProjectViewModel& project) {
  QmlSingleton<QmlViewContext>::Provide(view_context);
  QmlSingleton<QmlAudioEngine>::Provide(audio_engine);
  QmlSingleton<ProjectViewModel>::Provide(project);
}

}  // namespace vorrand::vexal

#pragma once

namespace vorrand::vexal {

class ProjectViewModel;
class QmlAudioEngine;
class QmlViewContext;

// Publishes the singletons, types, enumerations and items of the modules "Vexal.ViewModels" and
// "Vexal.Views" (version 1.0). The singletons stay owned by the caller.
void register_qml_types(QmlViewContext& view_context, QmlAudioEngine& audio_engine,
                        ProjectViewModel& project);

}  // namespace vorrand::vexal

#pragma once

#include <QWindow>

#include "hosting/editor_dialog.h"

namespace vorrand::vexal {

// The native window a hosted plugin's editor is embedded in, sized to the editor.
class AudioPluginWindow : public EditorDialog<QWindow> {};

}  // namespace vorrand::vexal

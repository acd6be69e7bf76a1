#pragma once

namespace vorrand::vexal {

// Makes ShowEditor open real windows: the built-in effects' QML editors (BundledEffectEditor)
// and hosted plugins' own editors (AudioPluginEditor). Call once on the UI thread, after the
// Qt application object exists, in a program that has a window.
void install_plugin_editor_windows();

}  // namespace vorrand::vexal

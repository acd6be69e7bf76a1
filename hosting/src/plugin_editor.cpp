/*
 * Holds one process-wide factory pointer without owning it; until a factory is set, the getter
 * returns null.
 */
#include "hosting/plugin_editor.h"

namespace vorrand::vexal {

namespace {

PluginEditorFactory* installed_factory = nullptr;

}  // namespace

void set_plugin_editor_factory(PluginEditorFactory* factory) {
  installed_factory = factory;
}

PluginEditorFactory* plugin_editor_factory() {
  return installed_factory;
}

}  // namespace vorrand::vexal

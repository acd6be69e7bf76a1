#pragma once

#include <QQuickView>

#include <memory>

#include "hosting/bundled_effect_data_adaptor.h"
#include "hosting/bundled_effect_instance.h"
#include "hosting/editor_dialog.h"
#include "hosting/plugin_editor.h"

namespace vorrand::vexal {

// The window of a built-in effect's editor; the QML content follows its size.
class BundledEffectWindow : public EditorDialog<QQuickView> {
 public:
  BundledEffectWindow() { setResizeMode(QQuickView::SizeRootObjectToView); }
};

// A built-in effect's editor: the parameter list model and the QML window showing it, sized as
// the effect asks and titled with its name. Changes reach the effect at its next block.
class BundledEffectEditor final : public BundledEffectDataAdaptor, public PluginEditor {
 public:
  explicit BundledEffectEditor(BundledEffectInstance& effect);
  ~BundledEffectEditor() override;

  bool IsClosePending() const override { return close_pending_; }
  BundledEffectWindow& Window() { return *window_; }

 private:
  std::unique_ptr<BundledEffectWindow> window_;
  bool close_pending_ = false;
};

}  // namespace vorrand::vexal

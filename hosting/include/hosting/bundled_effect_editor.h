#pragma once

#include <QQuickView>
#include <QUrl>

#include <memory>

#include "hosting/bundled_effect_data_adaptor.h"
#include "hosting/editor_dialog.h"

namespace vorrand::vexal {

// The window of a built-in effect's editor; the QML content follows its size.
class BundledEffectWindow : public EditorDialog<QQuickView> {
 public:
  BundledEffectWindow() { setResizeMode(QQuickView::SizeRootObjectToView); }
};

// A built-in effect's editor: the parameter list model and the QML window showing it.
class BundledEffectEditor : public BundledEffectDataAdaptor {
 public:
  BundledEffectEditor(int width, int height, const QUrl& qml, const QString& title,
                      std::vector<AudioPluginParameter>& parameters);
  ~BundledEffectEditor() override;

  // The user closed the window; the owner destroys the editor at its next chance.
  bool IsClosePending() const { return close_pending_; }
  BundledEffectWindow& Window() { return *window_; }

 private:
  std::unique_ptr<BundledEffectWindow> window_;
  bool close_pending_ = false;
};

}  // namespace vorrand::vexal

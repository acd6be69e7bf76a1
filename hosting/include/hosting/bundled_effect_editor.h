#pragma once

#include <QQuickView>
#include <QUrl>

#include <functional>
#include <memory>

#include "hosting/bundled_effect_data_adaptor.h"

namespace vorrand::vexal {

// The window of a built-in effect's editor: a fixed-size dialog that stays on top and reports
// when the user closes it.
class BundledEffectWindow : public QQuickView {
 public:
  BundledEffectWindow();
  void SetSize(int width, int height);
  void SetWindowWillCloseCallback(std::function<void()> callback) {
    will_close_ = std::move(callback);
  }

 protected:
  bool event(QEvent* event) override;

 private:
  std::function<void()> will_close_;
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

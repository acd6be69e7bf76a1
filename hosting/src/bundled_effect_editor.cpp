#include "hosting/bundled_effect_editor.h"

#include <QEvent>

namespace vorrand::vexal {

BundledEffectWindow::BundledEffectWindow() {
  setFlags(flags() | Qt::Dialog | Qt::WindowStaysOnTopHint);
  setResizeMode(QQuickView::SizeRootObjectToView);
}

void BundledEffectWindow::SetSize(int width, int height) {
  setMinimumSize(QSize(width, height));
  setMaximumSize(QSize(width, height));
  resize(width, height);
}

bool BundledEffectWindow::event(QEvent* event) {
  if (event->type() == QEvent::Close && will_close_) {
    will_close_();
  }
  return QQuickView::event(event);
}

BundledEffectEditor::BundledEffectEditor(int width, int height, const QUrl& qml,
                                         const QString& title,
                                         std::vector<AudioPluginParameter>& parameters)
    : BundledEffectDataAdaptor(parameters), window_(std::make_unique<BundledEffectWindow>()) {
  window_->setInitialProperties({{"dataAdaptor", QVariant::fromValue(this)}});
  window_->setSource(qml);
  window_->setTitle(title);
  window_->SetSize(width, height);
  window_->SetWindowWillCloseCallback([this] { close_pending_ = true; });
  window_->show();
}

BundledEffectEditor::~BundledEffectEditor() {
  window_->SetWindowWillCloseCallback({});
  window_->close();
}

}  // namespace vorrand::vexal

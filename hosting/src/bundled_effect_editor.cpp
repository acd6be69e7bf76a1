#include "hosting/bundled_effect_editor.h"

namespace vorrand::vexal {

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

/*
 * Shows a bundled effect's parameters in a QML window and is itself the model behind it.
 */
#include "hosting/bundled_effect_editor.h"

namespace vorrand::vexal {

BundledEffectEditor::BundledEffectEditor(BundledEffectInstance& effect)
    : BundledEffectDataAdaptor(effect.GetParameters()),
      window_(std::make_unique<BundledEffectWindow>()) {
  const QSize size = effect.EditorSize();
  // Must precede setSource, which creates the root object that receives these properties.
  window_->setInitialProperties({{"dataAdaptor", QVariant::fromValue(this)}});
  window_->setSource(QUrl("qrc:/BundledEffects/BundledEffectEditor.qml"));
  window_->setTitle(QString::fromStdString(effect.GetPluginDescription()->GetName()));
  window_->SetSize(size.width(), size.height());
  window_->SetWindowWillCloseCallback([this] { close_pending_ = true; });
  window_->show();
  // The effect is held by reference, so it must outlive this editor.
  SetParameterUpdateCallback([&effect] { effect.ParametersChangedInEditor(); });
}

BundledEffectEditor::~BundledEffectEditor() {
  // Cleared first, so closing does not call into an object being destroyed.
  window_->SetWindowWillCloseCallback({});
  window_->close();
}

}  // namespace vorrand::vexal

/*
 * Hosts a plugin's own JUCE editor inside a Qt window, which follows the editor's size. Closing
 * the window only sets close_pending_, so the owner can destroy this object later, outside the
 * window's event handling.
 */
#include "hosting/audio_plugin_editor.h"

namespace vorrand::vexal {

AudioPluginEditor::AudioPluginEditor(juce::AudioPluginInstance& plugin,
                                     juce::AudioProcessorEditor* editor)
    : plugin_(plugin), window_(std::make_unique<AudioPluginWindow>()), editor_(editor) {
  editor_->setOpaque(true);
  window_->SetWindowWillCloseCallback([this] { close_pending_ = true; });
  window_->setTitle(QString::fromStdString(plugin_.getName().toStdString()));
  window_->show();
  editor_->setScaleFactor(static_cast<float>(window_->devicePixelRatio()));
  editor_->addToDesktop(0, reinterpret_cast<void*>(window_->winId()));
  editor_->setVisible(true);
  // Read after the scale factor is set, because scaling can change the editor's size.
  window_->SetSize(editor_->getWidth(), editor_->getHeight());
  editor_->addComponentListener(this);
}

AudioPluginEditor::~AudioPluginEditor() {
  // Cleared first, or close() would call back into an object being destroyed.
  window_->SetWindowWillCloseCallback({});
  window_->close();
  editor_->removeComponentListener(this);
  editor_->removeFromDesktop();
  // The plugin has to forget its editor before the editor is deleted.
  plugin_.editorBeingDeleted(editor_.get());
  editor_.reset();
  window_.reset();
}

void AudioPluginEditor::componentMovedOrResized(juce::Component& component, bool, bool) {
  window_->SetSize(component.getWidth(), component.getHeight());
}

}  // namespace vorrand::vexal

/*
 * A fixed-size Qt window that stays on top and tells its owner when it is closing.
 */
#include "hosting/audio_plugin_window.h"

#include <QEvent>

namespace vorrand::vexal {

AudioPluginWindow::AudioPluginWindow() {
  setFlags(flags() | Qt::Dialog | Qt::WindowStaysOnTopHint);
}

void AudioPluginWindow::SetSize(int width, int height) {
  // Equal minimum and maximum sizes keep the user from resizing the window.
  setMinimumSize(QSize(width, height));
  setMaximumSize(QSize(width, height));
  resize(width, height);
}

bool AudioPluginWindow::event(QEvent* event) {
  if (event->type() == QEvent::Close && will_close_) {
    will_close_();
  }
  return QWindow::event(event);
}

}  // namespace vorrand::vexal

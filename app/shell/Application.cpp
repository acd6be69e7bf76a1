/*
 * Emits the URL of a file-open event as a signal, then passes every event on to QApplication.
 */
#include "shell/Application.h"

#include <QFileOpenEvent>

namespace vorrand::vexal {

bool Application::event(QEvent* event) {
  if (event->type() == QEvent::FileOpen) {
    emit fileOpenEvent(static_cast<QFileOpenEvent*>(event)->url());
  }
  return QApplication::event(event);
}

}  // namespace vorrand::vexal

/*
 * Formats a Qt message as a line such as "[WARN] text (Main.qml:12, onClicked)" and writes it to
 * the stream that its level selects.
 */
#include "shell/QmlLogger.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace vorrand::vexal {

void qml_logger(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const char* tag = nullptr;
  FILE* stream = stderr;
  switch (type) {
    case QtDebugMsg:
      tag = "[DEBUG]";
      stream = stdout;
      break;
    case QtInfoMsg:
      tag = "[INFO]";
      stream = stdout;
      break;
    case QtWarningMsg:
      tag = "[WARN]";
      break;
    case QtCriticalMsg:
      tag = "[ERROR]";
      break;
    case QtFatalMsg:
      tag = "[FATAL]";
      break;
  }
  // A message type outside the cases above has no tag and is dropped.
  if (tag == nullptr) {
    return;
  }
  const QByteArray text = message.toLocal8Bit();
  // Qt may supply no file or function, and a null pointer must not reach %s. The file becomes
  // empty, and the function is left out with its comma.
  const char* file = context.file != nullptr ? context.file : "";
  std::fprintf(stream, "%s %s (%s:%d", tag, text.constData(), file, context.line);
  if (context.function != nullptr) {
    std::fprintf(stream, ", %s", context.function);
  }
  std::fputs(")\n", stream);
  // Flushed for each message, so that lines are not held back or lost in the buffer if the process
  // aborts, as Qt does after a fatal message.
  std::fflush(stream);
}

}  // namespace vorrand::vexal

#include "shell/QmlViewContext.h"

#include <QFileInfo>

namespace vorrand::vexal {

double QmlViewContext::portableFontPointSize(double desiredPointSize) const {
#if defined(Q_OS_MACOS)
  return desiredPointSize;
#else
  return desiredPointSize * 0.75;
#endif
}

QString QmlViewContext::platformSpecificKeyName(const QString& key) const {
#if defined(Q_OS_MACOS)
  if (key == QStringLiteral("Ctrl")) {
    return QStringLiteral("Cmd");
  }
#endif
  return key;
}

QString QmlViewContext::getFileName(const QString& file_path) const {
  return QFileInfo(file_path).completeBaseName();
}

QString QmlViewContext::getFileName(const QUrl& file_url) const {
  return getFileName(file_url.toLocalFile());
}

QString QmlViewContext::getFileNameWithExtension(const QString& file_path) const {
  return QFileInfo(file_path).fileName();
}

}  // namespace vorrand::vexal

#include "shell/QmlViewContext.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <cstdlib>

#ifndef HALVORY_RELEASE_SERVICE_URL
#define HALVORY_RELEASE_SERVICE_URL ""
#endif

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

bool QmlViewContext::isSingleFileWithExtension(const QList<QUrl>& urls,
                                               const QStringList& extensions) const {
  if (urls.size() != 1) {
    return false;
  }
  const QString name = urls.front().toString();
  const qsizetype dot = name.lastIndexOf('.');
  return dot >= 0 && extensions.contains(name.mid(dot + 1).toLower());
}

QUrl QmlViewContext::musicFolderUrl() const {
  return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
}

QString QmlViewContext::releaseNotesUrl() const {
  const char* configured = std::getenv("HALVORY_RELEASE_SERVICE_URL");
  const QString base =
      QString::fromUtf8(configured != nullptr ? configured : HALVORY_RELEASE_SERVICE_URL);
  return base.isEmpty() ? QString() : base + "/releases";
}

QString QmlViewContext::formatTimeDisplay(double seconds) const {
  // Every field from the same whole millisecond, so 1.9996 s reads 00:00:02.000.
  const auto total = static_cast<long long>(std::llround(std::max(0.0, seconds) * 1000.0));
  return QString("%1:%2:%3.%4")
      .arg(total / 3600000, 2, 10, QChar('0'))
      .arg(total / 60000 % 60, 2, 10, QChar('0'))
      .arg(total / 1000 % 60, 2, 10, QChar('0'))
      .arg(total % 1000, 3, 10, QChar('0'));
}

}  // namespace vorrand::vexal

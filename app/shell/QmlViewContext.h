#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace vorrand::vexal {

// File-name and platform helpers for QML (singleton "ViewContext").
class QmlViewContext : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Qt on X11 lays points out at 96 dpi; the layout's sizes were chosen at 72.
  Q_INVOKABLE double portableFontPointSize(double desiredPointSize) const;
  // The name a shortcut key is printed with on this platform.
  Q_INVOKABLE QString platformSpecificKeyName(const QString& key) const;
  Q_INVOKABLE QString getFileName(const QString& file_path) const;
  Q_INVOKABLE QString getFileName(const QUrl& file_url) const;
  Q_INVOKABLE QString getFileNameWithExtension(const QString& file_path) const;
};

}  // namespace vorrand::vexal

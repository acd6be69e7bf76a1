#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "session/ProjectSession.h"

namespace vorrand::vexal {

// What the program says of itself and the files it keeps beside the projects
// ("Project.application"): version, build and licences, the recordings folder, web pages and the
// crash copies kept aside long ago. UI thread.
class ApplicationInfoViewModel : public QObject {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  static constexpr const char* app_version = "0.4.0";
  // The commit the program was built from, or zeros outside a checkout.
  static const char* const app_build;

  ApplicationInfoViewModel(ProjectSession& session, QObject* parent)
      : QObject(parent), session_(session) {}

  Q_INVOKABLE QString getAppVersion() const { return app_version; }
  Q_INVOKABLE QString getAppBuild() const { return app_build; }
  Q_INVOKABLE QString getCopyright() const;
  // How the windows are drawn, e.g. "Drawing: software (llvmpipe)".
  Q_INVOKABLE QString getDrawing() const;
  Q_INVOKABLE void showOpenSourceLicenses();
  // The recordings folder, made when it is missing.
  Q_INVOKABLE QString getRecordingDirectory();
  Q_INVOKABLE void revealDir(const QString& path);
  Q_INVOKABLE bool openUrlInBrowser(const QString& url_string);
  // The autosaves kept aside more than 30 days ago, beside the recent projects and the untitled
  // project's: one map per file with "path" and "size" (as text), oldest first.
  Q_INVOKABLE QVariantList oldCrashCopies();

 private:
  ProjectSession& session_;
};

}  // namespace vorrand::vexal

#pragma once

#include <QApplication>
#include <QUrl>

namespace vorrand::vexal {

// The Qt application object; turns the desktop's request to open a file into a signal. A
// widgets application, so that file choosers fall back to Qt Widgets' dialog.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv) : QApplication(argc, argv) {}

  bool event(QEvent* event) override;

 signals:
  void fileOpenEvent(QUrl path);
};

}  // namespace vorrand::vexal

#pragma once

#include <QGuiApplication>
#include <QUrl>

namespace vorrand::vexal {

// The Qt application object; turns the desktop's request to open a file into a signal.
class Application : public QGuiApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv) : QGuiApplication(argc, argv) {}

  bool event(QEvent* event) override;

 signals:
  void fileOpenEvent(QUrl path);
};

}  // namespace vorrand::vexal

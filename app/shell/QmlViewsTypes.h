#pragma once

#include <QtQml/qqml.h>
#include <QObject>

#include "shell/QmlSingleton.h"
#include "shell/QmlViewContext.h"

class QJSEngine;
class QQmlEngine;

namespace vorrand::vexal {

// The singleton "ViewContext" of the QML module Vexal.Views: the instance the program provides
// (QmlSingleton), declared outside its class since the engine would otherwise make its own.
struct ViewContextSingleton {
  Q_GADGET
  QML_FOREIGN(vorrand::vexal::QmlViewContext)
  QML_NAMED_ELEMENT(ViewContext)
  QML_SINGLETON

 public:
  static QmlViewContext* create(QQmlEngine* qml, QJSEngine* js) {
    return QmlSingleton<QmlViewContext>::create(qml, js);
  }
};

}  // namespace vorrand::vexal

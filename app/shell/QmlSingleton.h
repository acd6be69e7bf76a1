#pragma once

#include <QJSEngine>
#include <QPointer>
#include <QtGlobal>

class QQmlEngine;

namespace vorrand::vexal {

// A QML singleton that is an object the program makes itself, because it needs constructor
// arguments. The program provides the instance before loading QML; every engine that asks for the
// singleton is handed that instance, which C++ keeps owning. A type's QML declaration forwards its
// `create` here.
template <typename T>
class QmlSingleton {
 public:
  static void Provide(T& instance) { instance_ = &instance; }

  static T* create(QQmlEngine*, QJSEngine* engine) {
    if (instance_.isNull()) {
      qFatal("QML asked for the singleton %s before the program provided it",
             T::staticMetaObject.className());
    }
    Q_ASSERT(engine->thread() == instance_->thread());
    QJSEngine::setObjectOwnership(instance_, QJSEngine::CppOwnership);
    return instance_;
  }

 private:
  inline static QPointer<T> instance_;
};

}  // namespace vorrand::vexal

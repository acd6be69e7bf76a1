#pragma once

#include <QtQml/qqml.h>
#include <QObject>

#include "hosting/audio_plugin_list_view_model.h"
#include "shell/QmlAudioEngine.h"
#include "shell/QmlSingleton.h"
#include "viewmodels/ProjectViewModel.h"

class QJSEngine;
class QQmlEngine;

namespace vorrand::vexal {

// The types of the QML module Vexal.ViewModels that are declared outside their classes: the two
// singletons the program makes and provides (QmlSingleton), and the effect catalogue's list,
// whose library has no QML module of its own.

struct ProjectSingleton {
  Q_GADGET
  QML_FOREIGN(vorrand::vexal::ProjectViewModel)
  QML_NAMED_ELEMENT(Project)
  QML_SINGLETON

 public:
  static ProjectViewModel* create(QQmlEngine* qml, QJSEngine* js) {
    return QmlSingleton<ProjectViewModel>::create(qml, js);
  }
};

struct AudioEngineSingleton {
  Q_GADGET
  QML_FOREIGN(vorrand::vexal::QmlAudioEngine)
  QML_NAMED_ELEMENT(AudioEngine)
  QML_SINGLETON

 public:
  static QmlAudioEngine* create(QQmlEngine* qml, QJSEngine* js) {
    return QmlSingleton<QmlAudioEngine>::create(qml, js);
  }
};

struct AudioPluginListViewModelType {
  Q_GADGET
  QML_FOREIGN(vorrand::vexal::AudioPluginListViewModel)
  QML_NAMED_ELEMENT(AudioPluginListViewModel)
};

}  // namespace vorrand::vexal

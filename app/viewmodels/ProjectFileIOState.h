#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace vorrand::vexal {

// The outcome of opening a project file: the model's result codes, passed through unchanged.
namespace ProjectFileIOStateClass {
Q_NAMESPACE
QML_NAMED_ELEMENT(ProjectFileIOState)

enum Value {
  Success = 0,
  FileCorrupted = 1001,
  AppOutdated = 1002,
};
Q_ENUM_NS(Value)

}  // namespace ProjectFileIOStateClass
using ProjectFileIOState = ProjectFileIOStateClass::Value;

}  // namespace vorrand::vexal

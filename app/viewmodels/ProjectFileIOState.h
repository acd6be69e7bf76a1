#pragma once

#include <QObject>

namespace vorrand::vexal {

// The outcome of opening a project file: the model's result codes, passed through unchanged.
class ProjectFileIOStateClass {
  Q_GADGET

 public:
  enum Value {
    Success = 0,
    FileCorrupted = 1001,
    AppOutdated = 1002,
  };
  Q_ENUM(Value)
};
using ProjectFileIOState = ProjectFileIOStateClass::Value;

}  // namespace vorrand::vexal

#pragma once

#include <QObject>

namespace vorrand::vexal {

// How the footer shows a status line (QML: PromptMessageType.Info and so on).
class PromptMessageTypeClass {
  Q_GADGET

 public:
  enum Value {
    Info = 0,           // stays until replaced
    TransientInfo = 1,  // hidden after five seconds
    Warn = 2,
    Error = 3,
  };
  Q_ENUM(Value)
};
using PromptMessageType = PromptMessageTypeClass::Value;

}  // namespace vorrand::vexal

#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace vorrand::vexal {

// How the footer shows a status line (QML: PromptMessageType.Info and so on).
namespace PromptMessageTypeClass {
Q_NAMESPACE
QML_NAMED_ELEMENT(PromptMessageType)

enum Value {
  Info = 0,           // stays until replaced
  TransientInfo = 1,  // hidden after five seconds
  Warn = 2,
  Error = 3,
};
Q_ENUM_NS(Value)

}  // namespace PromptMessageTypeClass
using PromptMessageType = PromptMessageTypeClass::Value;

}  // namespace vorrand::vexal

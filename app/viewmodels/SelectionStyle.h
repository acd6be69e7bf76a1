#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace vorrand::vexal {

// How a marquee or range selection combines with the clips already selected; the number is the
// model's own. A namespace, so that QML reads it as the enumeration's scope (SelectionStyle.Mono).
namespace SelectionStyleClass {
Q_NAMESPACE
QML_NAMED_ELEMENT(SelectionStyle)

enum Value {
  Empty = 0,   // no gesture in progress
  Mono = 1,    // replace
  Union = 2,   // add
  Toggle = 3,  // flip
};
Q_ENUM_NS(Value)

}  // namespace SelectionStyleClass
using SelectionStyle = SelectionStyleClass::Value;

}  // namespace vorrand::vexal

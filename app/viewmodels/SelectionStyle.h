#pragma once

#include <QObject>

namespace vorrand::vexal {

// How a marquee or range selection combines with the clips already selected; the number is the
// model's own.
class SelectionStyleClass {
  Q_GADGET

 public:
  enum Value {
    Empty = 0,   // no gesture in progress
    Mono = 1,    // replace
    Union = 2,   // add
    Toggle = 3,  // flip
  };
  Q_ENUM(Value)
};
using SelectionStyle = SelectionStyleClass::Value;

}  // namespace vorrand::vexal

#pragma once

namespace vorrand::vexal {

// Stores `value` in a property's member and emits the property's `changed` signal when it
// differs from what was there.
template <typename Value, typename Object>
void store_and_notify(Value& member, Value value, Object* object, void (Object::*changed)()) {
  if (member != value) {
    member = value;
    emit(object->*changed)();
  }
}

}  // namespace vorrand::vexal

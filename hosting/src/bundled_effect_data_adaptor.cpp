/*
 * Exposes effect parameters to Qt as a list model with one row per parameter, and takes edits back
 * from the view. An edit is stored, announced to the views and then reported through the callback,
 * in that order.
 */
#include "hosting/bundled_effect_data_adaptor.h"

namespace vorrand::vexal {

int BundledEffectDataAdaptor::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(parameters_.size());
}

QVariant BundledEffectDataAdaptor::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
    return {};
  }
  const AudioPluginParameter& parameter = parameters_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case ParameterName:
      return QString::fromStdString(parameter.name());
    case ParameterValue:
      return parameter.value();
    case ParameterValueMin:
      return parameter.minimum();
    case ParameterValueMax:
      return parameter.maximum();
    case ParameterValueDefault:
      return parameter.default_value();
    case ParameterValueSuffix:
      return QString::fromStdString(parameter.unit());
    case ParameterValueIsContinuous:
      // Inverted, because the view asks for a continuous control while the parameter records
      // whether it is a switch.
      return !parameter.is_boolean();
    default:
      return {};
  }
}

// These names are what QML delegates use, so renaming one breaks the QML that reads it.
QHash<int, QByteArray> BundledEffectDataAdaptor::roleNames() const {
  return {{ParameterName, "parameterName"},
          {ParameterValue, "parameterValue"},
          {ParameterValueMin, "parameterValueMin"},
          {ParameterValueMax, "parameterValueMax"},
          {ParameterValueDefault, "parameterValueDefault"},
          {ParameterValueSuffix, "parameterValueSuffix"},
          {ParameterValueIsContinuous, "parameterValueIsContinuous"}};
}

// An index outside the list is ignored, with no signal and no callback.
void BundledEffectDataAdaptor::updateParameterValueAtIndex(int index, float value) {
  if (index < 0 || index >= rowCount()) {
    return;
  }
  // The parameter limits the value and ignores NaN, so the stored value can differ from the
  // argument: -60 with a minimum of -50 becomes -50.
  parameters_[static_cast<std::size_t>(index)].set_value(value);
  const QModelIndex changed = createIndex(index, 0);
  // Sent even if the value was limited, so the view reads back what was really stored.
  emit dataChanged(changed, changed, {ParameterValue});
  if (update_callback_) {
    update_callback_();
  }
}

}  // namespace vorrand::vexal

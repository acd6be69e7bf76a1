#pragma once

#include <QAbstractListModel>

#include <functional>
#include <vector>

#include "hosting/audio_plugin_parameter.h"

namespace vorrand::vexal {

// The parameters of a built-in effect as a list model for its QML editor. UI thread only.
class BundledEffectDataAdaptor : public QAbstractListModel {
  Q_OBJECT

 public:
  enum Role {
    ParameterName = 257,
    ParameterValue,
    ParameterValueMin,
    ParameterValueMax,
    ParameterValueDefault,
    ParameterValueSuffix,
    ParameterValueIsContinuous,
  };

  explicit BundledEffectDataAdaptor(std::vector<AudioPluginParameter>& parameters)
      : parameters_(parameters) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Clamps and stores the value, tells the views, then calls the update callback.
  Q_INVOKABLE void updateParameterValueAtIndex(int index, float value);
  void SetParameterUpdateCallback(std::function<void()> callback) {
    update_callback_ = std::move(callback);
  }

 private:
  std::vector<AudioPluginParameter>& parameters_;
  std::function<void()> update_callback_;
};

}  // namespace vorrand::vexal

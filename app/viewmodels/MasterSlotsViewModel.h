#pragma once

#include <QtQml/qqmlregistration.h>

#include "hosting/plugin_host_project.h"
#include "hosting/plugin_slot_data_adaptor.h"

namespace vorrand::vexal {

// The master's four effect slots for the master's slot strip ("Project.masterSlots").
class MasterSlotsViewModel : public vorrand::vexal::PluginSlotDataAdaptor {
  Q_OBJECT
  QML_ANONYMOUS

 public:
  MasterSlotsViewModel(PluginHostProject& project, QObject* parent)
      : PluginSlotDataAdaptor(parent), project_(project) {}

 protected:
  PluginHostProject& GetProject() override { return project_; }
  std::int64_t GetTrackIdForPluginSlot() override { return -1; }

 private:
  PluginHostProject& project_;
};

}  // namespace vorrand::vexal

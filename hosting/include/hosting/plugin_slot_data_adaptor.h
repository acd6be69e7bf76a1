#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>

#include "hosting/plugin_host_project.h"

namespace vorrand::vexal {

// The four effect slots of a track, or of the master, as lists for the slot strip. The project
// and the track views derive from it. UI thread only.
class PluginSlotDataAdaptor : public QObject {
  Q_OBJECT
  Q_PROPERTY(QList<bool> fxSlotReadyList READ fxSlotReadyList NOTIFY fxSlotReadyListChanged)
  Q_PROPERTY(QStringList fxSlotNameList READ fxSlotNameList NOTIFY fxSlotNameListChanged)
  Q_PROPERTY(QList<bool> fxSlotBypassList READ fxSlotBypassList NOTIFY fxSlotBypassListChanged)
  Q_PROPERTY(QList<bool> fxSlotEditorStateList READ fxSlotEditorStateList NOTIFY
                 fxSlotEditorStateListChanged)

 public:
  static constexpr int slot_count = 4;

  using QObject::QObject;

  QList<bool> fxSlotReadyList();
  QStringList fxSlotNameList();
  QList<bool> fxSlotBypassList();
  QList<bool> fxSlotEditorStateList();

  // Tells the views that any slot may have changed.
  void UpdateFxSlots();
  // Tells the views of the bypass flags and editors that changed since they were last told.
  void UpdateFxSlotStates();

 signals:
  void fxSlotReadyListChanged();
  void fxSlotNameListChanged();
  void fxSlotBypassListChanged();
  void fxSlotEditorStateListChanged();

 protected:
  virtual PluginHostProject& GetProject() = 0;
  // The owner of the slots; -1 for the master.
  virtual std::int64_t GetTrackIdForPluginSlot() = 0;

 private:
  // The model's slot id at `position`, or -1 when the slot is empty.
  std::int64_t SlotIdAt(int position);
  std::shared_ptr<AbstractPluginInstance> LoadedPluginAt(int position);

  // The lists as the views were last told of them.
  QList<bool> shown_bypass_;
  QList<bool> shown_editors_;
};

}  // namespace vorrand::vexal

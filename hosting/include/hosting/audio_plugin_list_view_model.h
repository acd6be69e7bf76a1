#pragma once

#include <QAbstractListModel>
#include <QString>

#include <memory>
#include <vector>

#include "hosting/abstract_plugin_description.h"
#include "hosting/audio_plugin_scanner.h"

namespace vorrand::vexal {

// The catalogue as the effects window's searchable list, sorted by manufacturer, name and format.
// It holds the descriptions weakly: one that has gone away reads as an invalid value. UI thread
// only.
class AudioPluginListViewModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)

 public:
  enum Role {
    Id = 257,
    Name,
    Version,
    Manufacturer,
    Category,
    Format,
  };

  // Reads the scanner's descriptions now and on every later ReloadPluginDescriptions.
  void SetPluginScanner(const AudioPluginScanner* scanner);
  // Copies, sorts and filters the scanner's descriptions again (after every scan).
  void ReloadPluginDescriptions();

  Q_INVOKABLE void updateFilterTerms(const QString& filter);
  bool isEmpty() const { return all_.empty(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void isEmptyChanged();

 private:
  void FilterPluginDescriptions();

  const AudioPluginScanner* scanner_ = nullptr;
  std::vector<std::weak_ptr<AbstractPluginDescription>> all_;
  std::vector<std::weak_ptr<AbstractPluginDescription>> shown_;
  QString filter_;
};

}  // namespace vorrand::vexal

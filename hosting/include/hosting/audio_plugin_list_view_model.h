#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "hosting/abstract_plugin_description.h"
#include "hosting/audio_plugin_scanner.h"
#include "hosting/plugin_host_project.h"

namespace vorrand::vexal {

// The catalogue as the effects window's searchable list, sorted by manufacturer, name and format.
// It reads the catalogue of its project (a PluginHostProject) when the project is set and again
// after each of the project's `pluginScanFinished` signals. It holds the descriptions weakly: one
// that has gone away reads as an invalid value. UI thread only.
class AudioPluginListViewModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QObject* project READ project WRITE setProject NOTIFY projectChanged REQUIRED)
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

  QObject* project() const { return project_; }
  void setProject(QObject* project);

  Q_INVOKABLE void updateFilterTerms(const QString& filter);
  Q_SLOT void ReloadPluginDescriptions();
  bool isEmpty() const { return all_.empty(); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 signals:
  void projectChanged();
  void isEmptyChanged();

 private:
  void FilterPluginDescriptions();

  QPointer<QObject> project_;
  std::vector<std::weak_ptr<AbstractPluginDescription>> all_;
  std::vector<std::weak_ptr<AbstractPluginDescription>> shown_;
  QString filter_;
};

}  // namespace vorrand::vexal

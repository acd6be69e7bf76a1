#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QVariant>

#include <memory>
#include <vector>

namespace vorrand::vexal {

// The reset protocol the project's list models share. Items are rebuilt only inside a model
// reset: a change of the list itself, a reload the project announces, or a new configuration. A
// reset already open is not opened twice. The items a reset replaced are deleted once the
// delegates that showed them are gone, so that no binding sees a destroyed item in between. The
// rows are the items: the list never shows a row it holds no item for. UI thread only.
class ProjectListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  static constexpr int item_role = Qt::UserRole + 1;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 protected:
  // `role_name` is the role under which QML reads a row's item.
  ProjectListModel(QByteArray role_name, QObject* parent);
  ~ProjectListModel() override;

  // Opens a reset unless one is open; EndReset rebuilds the items and closes it.
  void BeginReset();
  void EndReset();
  // Rebuilds the items inside a reset of its own.
  void Rebuild();

  std::size_t ItemCount() const { return items_.size(); }
  template <typename Item>
  Item* ItemAt(std::size_t row) const {
    return static_cast<Item*>(items_[row].get());
  }

  // The items for the project as it is now, in row order.
  virtual std::vector<std::unique_ptr<QObject>> MakeItems() = 0;
  // After every rebuild: counts and lookups of the subclass.
  virtual void ItemsRebuilt() {}

 private:
  void ReplaceItems();

  QByteArray role_name_;
  std::vector<std::unique_ptr<QObject>> items_;
  bool resetting_ = false;
};

}  // namespace vorrand::vexal

/*
 * Serves a flat list of QObject items to QML through a single role and swaps the whole set between
 * beginResetModel and endResetModel. Subclasses supply the items through MakeItems, and
 * `resetting_` joins nested requests into one reset.
 */
#include "viewmodels/ProjectListModel.h"

namespace vorrand::vexal {

ProjectListModel::ProjectListModel(QByteArray role_name, QObject* parent)
    : QAbstractListModel(parent), role_name_(std::move(role_name)) {}

ProjectListModel::~ProjectListModel() = default;

int ProjectListModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant ProjectListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != item_role || index.row() < 0 ||
      static_cast<std::size_t>(index.row()) >= items_.size()) {
    return {};
  }
  return QVariant::fromValue(items_[static_cast<std::size_t>(index.row())].get());
}

QHash<int, QByteArray> ProjectListModel::roleNames() const {
  return {{item_role, role_name_}};
}

void ProjectListModel::BeginReset() {
  if (!resetting_) {
    resetting_ = true;
    beginResetModel();
  }
}

void ProjectListModel::EndReset() {
  if (resetting_) {
    // Must precede endResetModel, on which views read the rows again.
    ReplaceItems();
    resetting_ = false;
    endResetModel();
  }
}

void ProjectListModel::Rebuild() {
  if (resetting_) {
    return;  // the open reset rebuilds when it ends
  }
  BeginReset();
  EndReset();
}

void ProjectListModel::ReplaceItems() {
  // MakeItems runs before the exchange, so the old items are still in place while the new ones are
  // made; ItemsRebuilt already sees the new set.
  std::vector<std::unique_ptr<QObject>> previous = std::exchange(items_, MakeItems());
  // The delegates of the reset are deleted later; their bindings must not meet a deleted item.
  for (auto& item : previous) {
    item.release()->deleteLater();
  }
  ItemsRebuilt();
}

}  // namespace vorrand::vexal

#pragma once

#include <QQuickPaintedItem>

namespace vorrand::vexal {

// A painted item that repaints itself whenever one of the properties its subclass declares, or
// its size, changes, so that QML only binds values. UI thread.
class RepaintingItem : public QQuickPaintedItem {
  Q_OBJECT

 public:
  explicit RepaintingItem(QQuickItem* parent = nullptr);

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) override;

 private:
  bool repaints_on_changes_ = false;
};

}  // namespace vorrand::vexal

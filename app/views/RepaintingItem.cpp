#include "views/RepaintingItem.h"

#include <QMetaMethod>

namespace vorrand::vexal {

RepaintingItem::RepaintingItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void RepaintingItem::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  // Connected once the item enters a scene, when the subclass's meta-object is the one this
  // object reports, whether QML or C++ made it.
  if (change != ItemSceneChange || value.window == nullptr || repaints_on_changes_) {
    return;
  }
  repaints_on_changes_ = true;
  const QMetaObject* meta = metaObject();
  const QMetaMethod repaint = meta->method(meta->indexOfSlot("update()"));
  for (int i = staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
    const QMetaProperty property = meta->property(i);
    if (property.hasNotifySignal()) {
      connect(this, property.notifySignal(), this, repaint);
    }
  }
}

void RepaintingItem::geometryChange(const QRectF& new_geometry, const QRectF& old_geometry) {
  QQuickPaintedItem::geometryChange(new_geometry, old_geometry);
  if (new_geometry.size() != old_geometry.size()) {
    update();
  }
}

}  // namespace vorrand::vexal

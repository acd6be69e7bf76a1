/*
 * Drives the track headers and the effects window the way a user would, and reads back the state
 * of both interface and model. Controls are found by object name among the visible items, then
 * narrowed by a property such as the row or slot index. Clicks and hovers first let the window
 * draw a frame, so that positions are current. The model's side is read through its C interface,
 * where copied strings and lists must be released by the caller. Lookups that find nothing give a
 * null pointer or an empty string, which tests can wait on or check.
 */
#include "TrackHeaderEffectsFixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace vorrand::vexal::testing {

// Walks the tree depth first, a parent before its children, and leaves out the root itself. An
// invisible child is skipped with everything below it.
QList<QQuickItem*> items_named(QQuickItem* root, const QString& name) {
  QList<QQuickItem*> found;
  for (QQuickItem* child : root->childItems()) {
    if (!child->isVisible()) {
      continue;
    }
    if (child->objectName() == name) {
      found.append(child);
    }
    found.append(items_named(child, name));
  }
  return found;
}

// Returns the first match in that order, or null. Names repeat from one row to the next, so the
// property's value tells the items apart.
QQuickItem* item_with(QQuickItem* root, const QString& name, const char* property,
                      const QVariant& value) {
  for (QQuickItem* item : items_named(root, name)) {
    if (item->property(property) == value) {
      return item;
    }
  }
  return nullptr;
}

// Characters go out one by one as Latin-1, so the text must not hold others.
void type(QWindow* window, const QString& text) {
  for (const QChar character : text) {
    QTest::keyClick(window, character.toLatin1());
  }
}

void settle(QQuickWindow* window) {
  // The spy must exist before the update is asked for, or a quick frame could be missed. Without a
  // frame the wait ends after two seconds and the caller goes on.
  QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
  window->update();
  swapped.wait(2000);
}

QPoint centre_of(QQuickItem* item) {
  settle(item->window());
  return item->mapToScene({item->width() / 2, item->height() / 2}).toPoint();
}

void click(QQuickItem* item, Qt::MouseButton button) {
  // A missing item fails the test here, before it is dereferenced, but returns only from this
  // helper.
  QVERIFY(item != nullptr);
  QTest::mouseClick(item->window(), button, {}, centre_of(item));
}

std::int64_t track_id(Window& main, int row) {
  // The master track has no index in the model; its marker serves as both row and id and is passed
  // through.
  return row == master ? master
                       : kelto_controller_get_track_id_at_index(&main.shell.model(),
                                                                static_cast<std::uint64_t>(row));
}

QString track_name(Window& main, int row) {
  char* name =
      kelto_track_copy_name(&main.shell.model(), static_cast<std::uint64_t>(track_id(main, row)));
  const QString copy = QString::fromUtf8(name);
  // The C string belongs to the caller; it is released once QString has its own copy.
  kelto_c_string_release(name);
  return copy;
}

QString tool_tip_of(QQuickItem* control) {
  QObject* tip = nullptr;
  for (QObject* child : control->findChildren<QObject*>()) {
    if (child->inherits("QQuickToolTip")) {
      tip = child;
      break;
    }
  }
  // The pointer has to rest on the control before the tip shows. A control without a tip, or one
  // whose tip stays hidden, gives an empty string.
  QTest::mouseMove(control->window(), centre_of(control));
  if (tip == nullptr || !QTest::qWaitFor([&] { return tip->property("visible").toBool(); })) {
    return {};
  }
  return tip->property("text").toString();
}

QQuickItem* header_of(Window& main, int row) {
  // value(0) on an empty list gives null, so a header not on show is no error here.
  if (row == master) {
    return items_named(main.window->contentItem(), "masterTrackHeader").value(0);
  }
  return item_with(main.window->contentItem(), "trackHeader", "index", row);
}

QQuickItem* slot_control(Window& main, int row, int slot, const char* name) {
  // Narrows from header to slot row to control, since control names repeat in every slot; null at
  // any step ends the search.
  QQuickItem* header = header_of(main, row);
  QQuickItem* slot_row = header ? item_with(header, "effectSlot", "index", slot) : nullptr;
  return slot_row ? items_named(slot_row, name).value(0) : nullptr;
}

QString slot_text(Window& main, int row, int slot) {
  QQuickItem* button = slot_control(main, row, slot, "slotButton");
  return button ? button->property("text").toString() : QString();
}

std::int64_t slot_id(Window& main, int row, int slot) {
  return kelto_controller_get_plugin_slot_id(&main.shell.model(), track_id(main, row),
                                             static_cast<std::uint64_t>(slot));
}

QString plugin_name(Window& main, int row, int slot) {
  const std::int64_t id = slot_id(main, row, slot);
  // A negative id means the slot holds no plug-in, and it must not reach the unsigned conversion
  // below.
  if (id < 0) {
    return {};
  }
  char* name =
      kelto_controller_copy_plugin_name(&main.shell.model(), static_cast<std::uint64_t>(id));
  const QString copy = QString::fromUtf8(name);
  kelto_c_string_release(name);
  return copy;
}

std::uint64_t mounted_slot_count(Window& main) {
  KeltoPluginSlotList* list = kelto_controller_create_plugin_slot_list(&main.shell.model());
  // The size is read before the list is released.
  const std::uint64_t count = kelto_plugin_slot_list_get_size(list);
  kelto_plugin_slot_list_release(list);
  return count;
}

QQuickWindow* effects_window(Window& main) {
  return qobject_cast<QQuickWindow*>(main.find("effectsWindow"));
}

bool open_effects_window(Window& main, int row, int slot) {
  QQuickItem* button = slot_control(main, row, slot, "slotButton");
  if (button == nullptr) {
    return false;
  }
  QTest::mouseClick(main.window, Qt::LeftButton, {}, centre_of(button));
  // Waits for the window to be active, as key presses sent earlier might not reach its fields.
  return QTest::qWaitForWindowActive(effects_window(main));
}

void filter_plugins(Window& main, const QString& text) {
  QQuickWindow* effects = effects_window(main);
  QQuickItem* field = items_named(effects->contentItem(), "pluginFilterField").value(0);
  QVERIFY(field != nullptr);
  QTest::mouseClick(effects, Qt::LeftButton, {}, centre_of(field));
  // Typing starts only once the field has the focus. The field should be empty beforehand, because
  // the final check compares its whole text.
  QTRY_VERIFY(field->hasActiveFocus());
  type(effects, text);
  QTRY_COMPARE(field->property("text").toString(), text);
}

QQuickItem* entry_of(Window& main, const QString& plugin_id) {
  return item_with(effects_window(main)->contentItem(), "pluginEntry", "pluginId", plugin_id);
}

QString amplifier_id(Window& main) {
  // The id is looked up by display name, and is empty as long as the scanner does not list the
  // plug-in.
  for (const auto& description : main.shell.scanner().GetPluginDescriptions()) {
    if (description->GetName() == "Simple amplifier") {
      return QString::fromStdString(description->GetPortableId());
    }
  }
  return {};
}

bool scan_finished(Window& main) {
  return !main.shell.project().property("isPluginScanInProgress").toBool();
}

void add_tracks_until(Window& main, int count) {
  // Only ever adds: with 3 tracks and a count of 2, nothing happens.
  while (kelto_controller_get_number_of_tracks(&main.shell.model()) <
         static_cast<std::uint64_t>(count)) {
    main.shell.AddTrack();
  }
}

QQuickItem* menu_item(Window& main, int row, const char* name) {
  QQuickItem* header = header_of(main, row);
  if (header == nullptr) {
    return nullptr;
  }
  settle(main.window);
  // Right-clicks 100 pixels in and 10 above the header's lower edge; in a header 90 high that is
  // (100, 80).
  QTest::mouseClick(main.window, Qt::RightButton, {},
                    header->mapToScene({100, header->height() - 10}).toPoint());
  auto* menu = header->findChild<QObject*>("trackControlsMenu");
  // The menu's entries are looked up only after it has fully opened, so a caller can click the
  // result at once.
  if (!QTest::qWaitFor([&] { return menu->property("opened").toBool(); })) {
    return nullptr;
  }
  return menu->findChild<QQuickItem*>(name);
}

}  // namespace vorrand::vexal::testing

#include "MenuBarFixture.h"

#include <QtTest>

namespace vorrand::vexal::testing {

bool enabled(Window& main, const char* action) {
  return main.find(action)->property("enabled").toBool();
}

QQuickWindow* secondary_window(Window& main, const char* name) {
  return qobject_cast<QQuickWindow*>(main.find(name));
}

QQuickItem* item_in(QQuickWindow* window, const char* name) {
  return window->findChild<QQuickItem*>(name);
}

bool press_on_the_display(const QString& keys) {
  return halvory::testing::run_command("xdotool key --clearmodifiers " + keys.toStdString());
}

void choose_in_drop_down(QQuickWindow* window, const char* name, const QString& entry) {
  QQuickItem* menu = item_in(window, name);
  QVERIFY(menu != nullptr);
  QQuickItem* box = nullptr;
  for (QQuickItem* child : menu->childItems()) {
    if (child->inherits("QQuickComboBox")) {
      box = child;
    }
  }
  // The window's rows are 28 pixels high.
  QCOMPARE(box->height(), 28.0);
  click_centre(box);
  QQuickItem* choice = nullptr;
  QTRY_VERIFY((choice = visible_item(window, "QQuickItemDelegate", entry)) != nullptr);
  click_centre(choice);
}

}  // namespace vorrand::vexal::testing

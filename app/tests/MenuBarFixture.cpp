/*
 * Gives the window tests short helpers for looking up objects by name and for sending mouse and
 * key input, through Qt or through the X server. The input helpers find a control, click its
 * centre and wait for the popup or the focus before going on. A failed check in them marks the
 * test as failed but returns only from the helper.
 */
#include "MenuBarFixture.h"

#include <QtTest>

#include <string>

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
  // The name belongs to the row; the combo box to click is a direct child of it.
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

void type_into(QQuickWindow* window, const char* row, const QString& text) {
  QQuickItem* field = item_in(window, (std::string(row) + "Field").c_str());
  QVERIFY(field != nullptr);
  click_centre(field);
  QTRY_VERIFY(field->hasActiveFocus());
  // Selecting everything makes the first letter replace the old text, so an empty `text` leaves
  // the field as it was.
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  for (const QChar letter : text) {
    QTest::keyClick(window, letter.toLatin1());
  }
}

}  // namespace vorrand::vexal::testing

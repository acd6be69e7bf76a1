/*
 * Loads the real QML main window over a running shell and lets tests find its objects and operate
 * them. Lookups go two ways: through QObject ownership, for actions, dialogs and windows, and
 * through the tree of visible items, for what views and popups create. A click goes from such a
 * lookup to the item's centre in scene coordinates and on to a synthesised mouse event. Menus and
 * dialogs open through the event loop, so the methods that use them wait for them to show before
 * acting.
 */
#include "MainWindowHarness.h"

#include <QtTest>

#include "shell/QmlSingletons.h"

namespace vorrand::vexal::testing {

// The singletons are provided before the load because the QML may use them as soon as it is
// created. `qml_` is the last member, so it is destroyed first, while the objects it uses still
// exist.
MainWindowHarness::MainWindowHarness() : audio_engine_(shell.engine(), *shell.connection()) {
  provide_qml_singletons(view_context_, audio_engine_, shell.project());
  qml_.load(QUrl("qrc:/MainWindow.qml"));
  // A failed load leaves no root object, and `window` is then null.
  window = qobject_cast<QQuickWindow*>(qml_.rootObjects().value(0));
}

QObject* MainWindowHarness::find(const char* name) const {
  return window->findChild<QObject*>(name);
}

namespace {

// Views parent their delegates' items by the item tree only, out of findChild's reach.
QQuickItem* visible_item_named(QQuickItem* root, const QString& name) {
  // Depth first; a hidden item is skipped with everything below it, and `root` itself is not
  // tested.
  for (QQuickItem* child : root->childItems()) {
    if (!child->isVisible()) {
      continue;
    }
    if (child->objectName() == name) {
      return child;
    }
    if (QQuickItem* found = visible_item_named(child, name)) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace

// Tries findChild() first and walks the item tree when that finds nothing or a hidden item. A
// scope that is neither an item nor a window, such as a popup, has only the first way.
QQuickItem* MainWindowHarness::item(const char* name, QObject* scope) const {
  QObject* where = scope != nullptr ? scope : window;
  auto* found = where->findChild<QQuickItem*>(name);
  if (found != nullptr && found->isVisible()) {
    return found;
  }
  auto* root = qobject_cast<QQuickItem*>(where);
  if (auto* other_window = qobject_cast<QQuickWindow*>(where)) {
    root = other_window->contentItem();
  }
  return root != nullptr ? visible_item_named(root, QString::fromUtf8(name)) : nullptr;
}

void MainWindowHarness::click(const char* name, QObject* scope) const {
  QQuickItem* target = item(name, scope);
  QVERIFY2(target != nullptr, name);
  // An 80 × 28 item at (100, 50) is clicked at (140, 64). The event goes to the main window, so
  // the item must be in it; click_centre() takes the item's own window instead.
  const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
  QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

namespace {

QQuickItem* visible_item_below(QQuickItem* scope, const char* kind, const QString& text) {
  for (QQuickItem* child : scope->childItems()) {
    if (!child->isVisible()) {
      continue;
    }
    // inherits() also accepts subclasses of `kind`, while the text must match in full.
    if (child->inherits(kind) && child->property("text").toString() == text) {
      return child;
    }
    if (QQuickItem* found = visible_item_below(child, kind, text)) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace

void click_centre(QQuickItem* item) {
  QVERIFY(item != nullptr);
  const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
  QTest::mouseClick(item->window(), Qt::LeftButton, {}, centre.toPoint());
}

QQuickItem* visible_item(QQuickWindow* window, const char* kind, const QString& text) {
  QQuickItem* root = window->contentItem();
  // Starts from the topmost ancestor so that the items of open popups are searched too.
  while (root->parentItem() != nullptr) {
    root = root->parentItem();
  }
  return visible_item_below(root, kind, text);
}

bool MainWindowHarness::chooseFromMenuBar(const QString& menu, const QString& entry) const {
  QQuickItem* title = visible_item(window, "QQuickMenuBarItem", menu);
  if (title == nullptr) {
    return false;
  }
  click_centre(title);
  QQuickItem* item = nullptr;
  // The entry shows only once the menu has opened, so the lookup repeats while events run, and
  // `item` keeps the last result.
  if (!QTest::qWaitFor(
          [&] { return (item = visible_item(window, "QQuickMenuItem", entry)) != nullptr; })) {
    return false;
  }
  click_centre(item);
  return true;
}

void MainWindowHarness::chooseInFileDialog(const char* name, const QUrl& file) const {
  // Qt's own dialog takes its selection when it opens and answers with that.
  find(name)->setProperty("selectedFile", file);
}

bool MainWindowHarness::acceptFileDialog(const char* name) const {
  QObject* dialog = find(name);
  if (!QTest::qWaitFor([&] { return dialog->property("visible").toBool(); })) {
    return false;
  }
  return QMetaObject::invokeMethod(dialog, "accept");
}

bool MainWindowHarness::dialogOpen(const char* name) const {
  return find(name)->property("opened").toBool();
}

bool MainWindowHarness::activate() const {
  window->requestActivate();
  return QTest::qWaitForWindowActive(window);
}

bool MainWindowHarness::AddThreeTracksOfAudio(const halvory::testing::TemporaryFolder& folder) {
  const auto tone = make_tone(folder, "tone.wav", 2.0);
  while (kelto_controller_get_number_of_tracks(&shell.model()) < 3) {
    shell.AddTrack();
  }
  // The index is also the start in seconds, so the clips cover 0–2, 1–3 and 2–4 s and the project
  // ends at 4 s.
  for (int track = 0; track < 3; ++track) {
    if (!shell.Import(tone, track, track)) {
      return false;
    }
  }
  return true;
}

}  // namespace vorrand::vexal::testing

#pragma once

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "ShellHarness.h"
#include "shell/QmlAudioEngine.h"
#include "shell/QmlViewContext.h"

namespace vorrand::vexal::testing {

// The real main window over a running shell, as the program shows it, for tests that drive it
// with real mouse and key events.
class MainWindowHarness {
 public:
  MainWindowHarness();

  // The object named `name` anywhere in the window; null when there is none.
  QObject* find(const char* name) const;
  // The visible item named `name` inside `scope` (the window when null); null when there is none.
  QQuickItem* item(const char* name, QObject* scope = nullptr) const;
  // Clicks the centre of the item named `name` inside `scope` (the window when null).
  void click(const char* name, QObject* scope = nullptr) const;
  // Opens the menu bar's `menu` with the mouse and clicks its `entry`, as a user would; false
  // when either did not show.
  bool chooseFromMenuBar(const QString& menu, const QString& entry) const;
  // Chooses `file` in the file dialog named `name` before it opens, as a user would there.
  void chooseInFileDialog(const char* name, const QUrl& file) const;
  // Waits until the file dialog named `name` opens and accepts it; false when it did not open.
  bool acceptFileDialog(const char* name) const;
  // Whether the popup or dialog named `name` is open.
  bool dialogOpen(const char* name) const;
  // Shows the window and waits until it has keyboard focus.
  bool activate() const;
  // Fills the project with three tracks of 2 s tones: track 1 from 0 s, track 2 from 1 s and
  // track 3 from 2 s; false when an import failed.
  bool AddThreeTracksOfAudio(const halvory::testing::TemporaryFolder& folder);

  ShellHarness shell;
  QQuickWindow* window = nullptr;

 private:
  QmlViewContext view_context_;
  QmlAudioEngine audio_engine_;
  QQmlApplicationEngine qml_;
};

// The visible item of class `kind` showing `text` anywhere in `window`, popups included; null
// when there is none.
QQuickItem* visible_item(QQuickWindow* window, const char* kind, const QString& text);
// Clicks the centre of `item` with the left button; fails the test when there is no item.
void click_centre(QQuickItem* item);

}  // namespace vorrand::vexal::testing

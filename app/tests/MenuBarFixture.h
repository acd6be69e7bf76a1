#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include "MainWindowHarness.h"

namespace vorrand::vexal::testing {

using Window = MainWindowHarness;

// Whether the action named `action` of the window is enabled.
bool enabled(Window& main, const char* action);

// The window named `name` that the main window opens.
QQuickWindow* secondary_window(Window& main, const char* name);

QQuickItem* item_in(QQuickWindow* window, const char* name);

// A key as X11 delivers it, through the server's test extension.
bool press_on_the_display(const QString& keys);

// Clicks the text field of the row named `row` in `window` (its item `row` + "Field"), selects
// what is there and types `text` over it.
void type_into(QQuickWindow* window, const char* row, const QString& text);

// Chooses `entry` in the drop-down named `name` of `window` with the mouse.
void choose_in_drop_down(QQuickWindow* window, const char* name, const QString& entry);

}  // namespace vorrand::vexal::testing

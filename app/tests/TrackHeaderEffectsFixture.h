#pragma once

#include <QList>
#include <QPoint>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include <cstdint>

#include "MainWindowHarness.h"

namespace vorrand::vexal::testing {

// Tall enough that the third track's header is not under the master track.
struct Window : MainWindowHarness {
  Window() { window->resize(1280, 1000); }
};
inline constexpr int master = -1;
inline constexpr int scan_timeout_ms = 300000;

// Every visible item named `name` below `root` in the visual tree (delegates are only there).
QList<QQuickItem*> items_named(QQuickItem* root, const QString& name);

QQuickItem* item_with(QQuickItem* root, const QString& name, const char* property,
                      const QVariant& value);

// Types `text` into the focused item of `window`, one key at a time.
void type(QWindow* window, const QString& text);

// Waits until `window` has shown a frame: positioners lay their children out before it.
void settle(QQuickWindow* window);

QPoint centre_of(QQuickItem* item);

void click(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton);

std::int64_t track_id(Window& main, int row);

QString track_name(Window& main, int row);

// The text of the tool tip of `control` once the pointer rests on it; empty when none shows.
QString tool_tip_of(QQuickItem* control);

// The header of a track row, or the master's header.
QQuickItem* header_of(Window& main, int row);

// A control of one effect slot of a row.
QQuickItem* slot_control(Window& main, int row, int slot, const char* name);

QString slot_text(Window& main, int row, int slot);

std::int64_t slot_id(Window& main, int row, int slot);

QString plugin_name(Window& main, int row, int slot);

std::uint64_t mounted_slot_count(Window& main);

QQuickWindow* effects_window(Window& main);

// Opens the effects window from a slot button and waits until it takes the keyboard.
bool open_effects_window(Window& main, int row, int slot);

// Types into the effects window's filter field.
void filter_plugins(Window& main, const QString& text);

// The catalogue entry of `plugin_id` shown in the effects window, or null.
QQuickItem* entry_of(Window& main, const QString& plugin_id);

QString amplifier_id(Window& main);

bool scan_finished(Window& main);

void add_tracks_until(Window& main, int count);

// Opens a header's controls menu with a right-click below its slots and answers the item.
QQuickItem* menu_item(Window& main, int row, const char* name);

}  // namespace vorrand::vexal::testing

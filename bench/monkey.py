#!/usr/bin/env python3
"""The driver of bench/monkey.

`monkey.py project FILE AUDIO_DIR` writes the starting project; `monkey.py run ...` drives the
running program with seeded random X input and checks it throughout. Only the standard library,
xdotool and ffmpeg are used.
"""

import argparse
import collections
import json
import os
import random
import shutil
import subprocess
import sys
import time

# --- Layout of the main window at the screen's corner, 1280 x 1024 ------------------------------

SCREEN_W, SCREEN_H = 1280, 1024
MENU_Y = 19
MENU_TITLES = {"File": 21, "Edit": 71, "Clips": 125, "Control": 190, "View": 253, "Help": 309}
MENU_FIRST_ROW, MENU_ROW, MENU_SEPARATOR = 59, 40, 13
HEADERS_W = 360
LANE_Y = 125
ROWS_TOP = 184
ROW_H = 150
MASTER_TOP = SCREEN_H - 28 - 46 - 150
SLOT_X = 116
SLOT_EDITOR_X = 162
SLOT_Y = (56, 76, 97, 117)  # the four effect slots, from a row's top
SOLO_Y, MUTE_Y, ARM_Y = 44, 76, 106
BUTTONS_X = 276
ADD_TRACK = (29, 142)
MAX_TRACKS = 7

# Menus as drawn: entries in order, None for a separator. Only entries the monkey may choose are
# named; the others keep their place.
MENUS = {
    "File": ["New Project", "Open", "Open Recent", None, "Save", "Save As", None, "Import",
             "Export", "Episode Details", None, "Quit"],
    "Edit": ["Undo", "Redo", None, "Copy", "Cut", "Paste", "Delete", "Delete and Close Gap",
             "Insert Silence", None, "Preferences"],
    "Clips": ["Select All", "Select All From Playhead", None, "Split Selected at Playhead",
              "Split All at Playhead", None, "Shorten Silences"],
    "Control": ["Play", "Record", None, "Seek to Start", "Seek to End", None, "Loudness"],
    "View": ["Zoom In", "Zoom Out", "Default Zoom Level"],
    "Help": ["About"],
}
# Leaving the project, quitting and the browser's pages are not part of a session's edits.
MENU_CHOICES = [(m, e) for m, entries in MENUS.items() for e in entries
                if e and e not in ("New Project", "Open", "Open Recent", "Quit", "Record")]
SHORTCUTS = {
    "undo": "ctrl+z", "redo": "ctrl+shift+z", "split selected": "ctrl+t",
    "split all": "ctrl+shift+t", "copy": "ctrl+c", "cut": "ctrl+x", "paste": "ctrl+v",
    "delete": "BackSpace", "delete key": "Delete", "select all": "ctrl+a",
    "select from playhead": "ctrl+shift+a", "zoom in": "ctrl+equal", "zoom out": "ctrl+minus",
    "default zoom": "ctrl+0", "seek to start": "ctrl+shift+bracketleft",
    "seek to end": "ctrl+shift+bracketright", "play": "space",
    "delete and close gap": "ctrl+shift+Delete",
}
WORDS = ["Intro", "News", "Interview", "Q&A", "Break", "Outro", "Ads", "Story", "Übersicht",
         "Talk 2"]

SANITIZER_MARKS = ("ERROR: AddressSanitizer", "runtime error:", "ERROR: LeakSanitizer",
                   "SUMMARY: UndefinedBehaviorSanitizer", "AddressSanitizer:DEADLYSIGNAL")


class Failure(Exception):
    pass


# --- The starting project ------------------------------------------------------------------------

def audio_seconds(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                          "-of", "csv=p=0", path], capture_output=True, text=True, check=True)
    return float(out.stdout.strip())


def write_project(path, audio):
    files = {name: os.path.join(audio, name)
             for name in ("host.wav", "guest.mp3", "music.mp3", "room.wav", "music.wav")}
    durations = {name: audio_seconds(p) for name, p in files.items()}
    names = ["Host", "Guest", "Music", "Room"]
    tracks, clips, order = {}, {}, []
    next_id = 1
    for i, name in enumerate(names):
        tracks[str(next_id)] = {
            "id": next_id, "name": name, "is_selected": i == 0,
            "is_armed_for_recording": i == 0, "is_mute": False, "is_solo": False,
            "input_gain": 1.0, "output_gain": 1.0, "plugin_slots": [None] * 4}
        order.append(next_id)
        next_id += 1
    # (track index, file, source from, source to, track start, fade in, fade out)
    layout = [(0, "host.wav", 0.0, durations["host.wav"], 1.0, 0.003, 0.25),
              (1, "guest.mp3", 0.0, durations["guest.mp3"] - 0.5, 9.0, 0.1, 0.003),
              (2, "music.mp3", 0.0, 6.0, 0.0, 0.003, 1.0),
              (2, "music.wav", 6.0, 12.0, 18.0, 0.5, 0.5),
              (3, "room.wav", 1.0, 9.0, 4.0, 0.003, 0.003)]
    for track, name, source_from, source_to, start, fade_in, fade_out in layout:
        clips[str(next_id)] = {
            "id": next_id, "track_id": order[track], "source_audio_id": files[name],
            "source_audio_duration": durations[name],
            "source_region": {"from_sec": source_from, "to_sec": source_to},
            "track_region": {"from_sec": start, "to_sec": start + source_to - source_from},
            "fade_in_duration": fade_in, "fade_out_duration": fade_out}
        next_id += 1
    chapters = {}
    for title, at in (("Intro", 0.0), ("Interview", 8.0), ("Outro", 20.0)):
        chapters[str(next_id)] = {"id": next_id, "title": title, "from_sec": at}
        next_id += 1
    document = {
        "version": 1,
        "project": {"playhead_position_in_seconds": 0.0, "master_gain": 0.8,
                    "master_plugin_slots": [None] * 4, "pixels_per_second": 24.0},
        "tracks": tracks, "clips": clips, "chapters": chapters, "plugin_slots": {},
        "track_order": order, "increasing_number": next_id}
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(document, f, indent=2, ensure_ascii=False)


# --- What undo restores ----------------------------------------------------------------------------

def undoable_state(document):
    """The project as far as undo restores it: tracks in order with their names and clips (regions
    and fades), the chapters and the master gain. Ids, slots, gains, mute, solo, selection,
    arming, the playhead and the zoom are left out."""
    clips_of = collections.defaultdict(list)
    for clip in document["clips"].values():
        clips_of[clip["track_id"]].append((
            clip["source_audio_id"], round(clip["source_region"]["from_sec"], 9),
            round(clip["source_region"]["to_sec"], 9), round(clip["track_region"]["from_sec"], 9),
            round(clip["track_region"]["to_sec"], 9), round(clip.get("fade_in_duration", 0.003), 9),
            round(clip.get("fade_out_duration", 0.003), 9)))
    order = document.get("track_order") or sorted(int(k) for k in document["tracks"])
    tracks = [(document["tracks"][str(t)]["name"], sorted(clips_of[t])) for t in order]
    chapters = sorted((round(c["from_sec"], 9), c["title"]) for c in document["chapters"].values())
    return {"tracks": tracks, "chapters": chapters,
            "master_gain": round(document["project"]["master_gain"], 9)}


def describe_difference(start, end):
    lines = []
    for key in ("master_gain", "chapters"):
        if start[key] != end[key]:
            lines.append(f"{key}: {start[key]} at the start, {end[key]} after undoing")
    if len(start["tracks"]) != len(end["tracks"]):
        lines.append(f"tracks: {[t[0] for t in start['tracks']]} at the start, "
                     f"{[t[0] for t in end['tracks']]} after undoing")
    for i, (a, b) in enumerate(zip(start["tracks"], end["tracks"])):
        if a != b:
            lines.append(f"track {i + 1}: {a} at the start, {b} after undoing")
    return "\n".join(lines)


# --- The session -----------------------------------------------------------------------------------

class Monkey:
    def __init__(self, args):
        self.args = args
        self.random = random.Random(args.seed)
        self.log_path = args.log
        self.project = args.project
        self.title = os.path.splitext(os.path.basename(args.project))[0]
        self.actions = collections.deque(maxlen=30)
        self.shots = collections.deque(maxlen=5)
        self.count = 0
        self.log_seen = 0
        self.alerts = []
        self.layout = None
        self.audio = [os.path.join(args.audio, f) for f in sorted(os.listdir(args.audio))]
        self.exports = 0
        self.expect_alert = False
        self.transport_before = (0, 0)
        self.last_window_check = 0
        os.makedirs(os.path.join(args.work, "shots"), exist_ok=True)
        os.makedirs(os.path.join(args.work, "exports"), exist_ok=True)

    # X input ------------------------------------------------------------------------------------

    def xdo(self, *words):
        subprocess.run(["xdotool", *[str(w) for w in words]], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def click(self, x, y, button=1, modifier=None, repeat=1):
        words = ["mousemove", "--sync", int(x), int(y)]
        if modifier:
            words += ["keydown", modifier]
        words += ["click", "--repeat", repeat, "--delay", 80, button]
        if modifier:
            words += ["keyup", modifier]
        self.xdo(*words)

    def drag(self, x0, y0, x1, y1, modifier=None, steps=8):
        words = ["mousemove", "--sync", int(x0), int(y0)]
        if modifier:
            words += ["keydown", modifier]
        words += ["mousedown", 1]
        for i in range(1, steps + 1):
            words += ["mousemove", "--sync", int(x0 + (x1 - x0) * i / steps),
                      int(y0 + (y1 - y0) * i / steps)]
        words += ["mouseup", 1]
        if modifier:
            words += ["keyup", modifier]
        self.xdo(*words)

    def key(self, *keys):
        self.xdo("key", *keys)

    def type_text(self, text):
        self.xdo("type", "--delay", 15, text)

    def screenshot(self, path, size=f"{SCREEN_W}x{SCREEN_H}", at=""):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "x11grab", "-video_size", size,
                        "-i", os.environ["DISPLAY"] + at, "-frames:v", "1", path], check=True)

    def pixels(self, x, y, w, h):
        raw = subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "x11grab", "-video_size",
                              f"{w}x{h}", "-i", f"{os.environ['DISPLAY']}+{x},{y}",
                              "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                             capture_output=True, check=True).stdout
        return raw

    def visible_windows(self):
        # A window that goes while xdotool searches can end the search early: searched twice.
        out = set()
        for _ in range(2):
            out |= set(subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."],
                                      capture_output=True, text=True).stdout.split())
        windows = []
        for w in out:
            name = subprocess.run(["xdotool", "getwindowname", w], capture_output=True,
                                  text=True).stdout.strip()
            if name:
                windows.append((w, name))
        return windows

    def main_window(self):
        # Found once: a search while another window comes or goes may miss it.
        if not getattr(self, "main_id", None):
            self.main_id = self.wait_for_window(10, self.title, "the main window")
        return self.main_id

    def focus_main(self):
        self.xdo("windowfocus", "--sync", self.main_window())

    # Waiting and the program's log ------------------------------------------------------------

    def wait_until(self, seconds, condition, what):
        deadline = time.monotonic() + seconds
        while not condition():
            self.check_alive()
            if time.monotonic() > deadline:
                raise Failure(f"timed out after {seconds} s waiting for {what}")
            time.sleep(0.05)

    def log_text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def log_count(self, text):
        return self.log_text().count(text)

    def check_alive(self):
        text = self.log_text()
        for mark in SANITIZER_MARKS:
            if mark in text:
                at = text.index(mark)
                raise Failure("sanitizer report:\n" + text[max(0, at - 200):at + 6000])
        try:
            with open(f"/proc/{self.args.pid}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
        except FileNotFoundError:
            state = "gone"
        if state in ("Z", "gone"):
            raise Failure("the program ended:\n" + text[-4000:])

    def new_alerts(self):
        text = self.log_text()
        fresh = text[self.log_seen:]
        self.log_seen = len(text)
        return [line.split("alert shown: ", 1)[1] for line in fresh.splitlines()
                if "alert shown: " in line]

    def green_button(self, x0, y0, w, h):
        """The centre of the lowest green (#329a53) button face in a region of the screen, or
        None. A face is a block of rows with at least 30 green pixels each; green labels and
        text are smaller."""
        raw = self.pixels(x0, y0, w, h)
        rows = []
        for row in range(h):
            base = row * w * 3
            cols = [col for col in range(w)
                    if abs(raw[base + col * 3] - 0x32) < 10
                    and abs(raw[base + col * 3 + 1] - 0x9a) < 12
                    and abs(raw[base + col * 3 + 2] - 0x53) < 10]
            if len(cols) >= 30:
                rows.append((row, min(cols), max(cols)))
        if not rows:
            return None
        block = [rows[-1]]
        for entry in reversed(rows[:-1]):
            if entry[0] != block[-1][0] - 1:
                break
            block.append(entry)
        top, bottom = block[-1][0], block[0][0]
        left, right = min(b[1] for b in block), max(b[2] for b in block)
        return x0 + (left + right) // 2, y0 + (top + bottom) // 2

    def dismiss_alert(self):
        """Clicks the alert's OK button, found by its green face."""
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline:
            found = self.green_button(430, 228 + 46, 420, SCREEN_H - 228 - 46 - 16)
            if found:
                self.click(*found)
                return
            time.sleep(0.1)
        raise Failure("an alert was shown, but its OK button was not found")

    # Actions ---------------------------------------------------------------------------------------

    def record(self, text):
        self.count += 1
        self.actions.append(f"{self.count:5d} {text}")

    def shot(self):
        path = os.path.join(self.args.work, "shots", f"{self.count:05d}.png")
        self.screenshot(path)
        if len(self.shots) == self.shots.maxlen:
            os.remove(self.shots[0])
        self.shots.append(path)

    def pps(self):
        return self.layout["project"]["pixels_per_second"] if self.layout else 24.0

    def timeline_x(self, seconds):
        return HEADERS_W + seconds * self.pps()

    def visible_rows(self):
        n = len(self.layout["track_order"]) if self.layout else 4
        return [i for i in range(n) if ROWS_TOP + (i + 1) * ROW_H <= MASTER_TOP]

    def row_top(self, row):
        return ROWS_TOP + row * ROW_H

    def clips_in_view(self):
        """The clips whose header lies on screen: (row, left x, right x, clip)."""
        if not self.layout:
            return []
        rows = {t: i for i, t in enumerate(self.layout["track_order"])}
        seen = []
        for clip in self.layout["clips"].values():
            row = rows.get(clip["track_id"])
            if row is None or row not in self.visible_rows():
                continue
            left = self.timeline_x(clip["track_region"]["from_sec"])
            right = self.timeline_x(clip["track_region"]["to_sec"])
            if right - left >= 12 and left >= HEADERS_W and right < SCREEN_W - 16:
                seen.append((row, left, right, clip))
        return seen

    def chapters_in_view(self):
        if not self.layout:
            return []
        xs = [(self.timeline_x(c["from_sec"]), c) for c in self.layout["chapters"].values()]
        return [(x, c) for x, c in xs if HEADERS_W + 2 <= x < SCREEN_W - 60]

    def random_time_x(self):
        return self.random.randint(HEADERS_W + 2, SCREEN_W - 20)

    def random_row_y(self, low=30, high=146):
        row = self.random.choice(self.visible_rows() or [0])
        return row, self.row_top(row) + self.random.randint(low, high)

    def pick_clip(self):
        clips = self.clips_in_view()
        return self.random.choice(clips) if clips else None

    def act_click_background(self):
        x = self.random_time_x()
        _, y = self.random_row_y()
        self.record(f"click the timeline at {x},{y}")
        self.click(x, y)

    def act_click_clip_body(self):
        c = self.pick_clip()
        if not c:
            return self.act_click_background()
        row, left, right, clip = c
        x, y = self.random.uniform(left + 3, right - 3), self.row_top(row) + 60
        self.record(f"click clip {clip['id']}'s body at {x:.0f},{y}")
        self.click(x, y)

    def act_click_clip_header(self):
        c = self.pick_clip()
        if not c:
            return self.act_click_background()
        row, left, right, clip = c
        x, y = self.random.uniform(left + 5, right - 5), self.row_top(row) + 12
        modifier = self.random.choice([None, None, "shift", "ctrl"])
        self.record(f"click clip {clip['id']}'s header at {x:.0f},{y}"
                    + (f" with {modifier}" if modifier else ""))
        self.click(x, y, modifier=modifier)

    def act_right_click(self):
        x, (_, y) = self.random_time_x(), self.random_row_y()
        self.record(f"right-click at {x},{y}, then Escape")
        self.click(x, y, button=3)
        self.key("Escape")

    def act_drag_clip(self):
        c = self.pick_clip()
        if not c:
            return self.act_marquee()
        row, left, right, clip = c
        x0, y0 = self.random.uniform(left + 5, right - 5), self.row_top(row) + 12
        x1 = x0 + self.random.uniform(-6, 6) * self.pps()
        y1 = y0 + self.random.choice([0, 0, 0, ROW_H, -ROW_H])
        x1 = min(max(x1, HEADERS_W + 1), SCREEN_W - 10)
        y1 = min(max(y1, ROWS_TOP + 4), MASTER_TOP - 4)
        self.record(f"drag clip {clip['id']}'s header from {x0:.0f},{y0} to {x1:.0f},{y1:.0f}")
        self.drag(x0, y0, x1, y1)

    def act_trim_clip(self):
        c = self.pick_clip()
        if not c:
            return self.act_click_background()
        row, left, right, clip = c
        left_edge = self.random.random() < 0.5
        x0 = left + 1 if left_edge else right - 2
        x1 = x0 + self.random.uniform(-3, 3) * self.pps()
        x1 = min(max(x1, HEADERS_W + 1), SCREEN_W - 10)
        y = self.row_top(row) + 12
        self.record(f"trim clip {clip['id']}'s {'start' if left_edge else 'end'} from {x0:.0f} "
                    f"to {x1:.0f} at y {y}")
        self.drag(x0, y, x1, y)

    def act_fade(self):
        c = self.pick_clip()
        if not c:
            return self.act_click_background()
        row, left, right, clip = c
        fade_in = self.random.random() < 0.5
        body_top = self.row_top(row) + 24
        if fade_in:
            x0 = left + clip.get("fade_in_duration", 0.003) * self.pps() + 4
        else:
            x0 = right - 1 - 4 - clip.get("fade_out_duration", 0.003) * self.pps()
        x1 = x0 + self.random.uniform(-2, 2) * self.pps()
        x1 = min(max(x1, HEADERS_W + 1), SCREEN_W - 10)
        self.record(f"drag clip {clip['id']}'s fade-{'in' if fade_in else 'out'} handle from "
                    f"{x0:.0f} to {x1:.0f}")
        # The handles show while the pointer is over the body.
        self.xdo("mousemove", "--sync", int(x0), body_top + 40, "mousemove", "--sync", int(x0),
                 body_top + 4)
        self.drag(x0, body_top + 4, x1, body_top + 4)

    def act_marquee(self, modifier=None):
        if modifier is None:
            modifier = self.random.choice([None, None, "ctrl", "shift"])
        x0, x1 = sorted((self.random_time_x(), self.random_time_x()))
        (_, y0), (_, y1) = self.random_row_y(), self.random_row_y()
        self.record(f"marquee from {x0},{y0} to {x1},{y1}" + (f" with {modifier}" if modifier else ""))
        self.drag(x0, y0, x1, y1, modifier=modifier)

    def act_region(self):
        x0, x1 = self.random_time_x(), self.random_time_x()
        (_, y0), (_, y1) = self.random_row_y(), self.random_row_y()
        then = self.random.choice(["copy", "cut", "delete", "nothing", "escape"])
        self.record(f"Alt-drag a region from {x0},{y0} to {x1},{y1}, then {then}")
        self.drag(x0, y0, x1, y1, modifier="alt")
        if then in ("copy", "cut", "delete"):
            self.key(SHORTCUTS[then])
        elif then == "escape":
            self.key("Escape")

    def act_chapter_add(self):
        x = self.random_time_x()
        self.record(f"Ctrl+click the chapter lane at {x}")
        self.click(x, LANE_Y, modifier="ctrl")

    def act_chapter(self):
        chapters = self.chapters_in_view()
        if not chapters:
            return self.act_chapter_add()
        x, chapter = self.random.choice(chapters)
        what = self.random.choice(["select", "drag", "rename", "delete", "lane click"])
        at = x + 12
        if what == "select":
            self.record(f"click chapter {chapter['id']} at {at:.0f}")
            self.click(at, LANE_Y)
        elif what == "drag":
            to = min(max(at + self.random.uniform(-5, 5) * self.pps(), HEADERS_W + 2), SCREEN_W - 40)
            self.record(f"drag chapter {chapter['id']} from {at:.0f} to {to:.0f}")
            self.drag(at, LANE_Y, to, LANE_Y)
        elif what == "rename":
            word = self.random.choice(WORDS + [""])
            end = self.random.choice(["Return", "Return", "Escape"])
            self.record(f"rename chapter {chapter['id']} to '{word}' and press {end}")
            self.click(at, LANE_Y, repeat=2)
            self.key("ctrl+a")
            if word:
                self.type_text(word)
            else:
                self.key("BackSpace")
            self.key(end)
        elif what == "delete":
            self.record(f"select chapter {chapter['id']} and press Delete")
            self.click(at, LANE_Y)
            self.key("Delete")
        else:
            x = self.random_time_x()
            self.record(f"click the chapter lane at {x}")
            self.click(x, LANE_Y)

    def act_menu(self):
        menu, entry = self.random.choice(MENU_CHOICES)
        entries = MENUS[menu]
        index = entries.index(entry)
        y = (MENU_FIRST_ROW + MENU_ROW * sum(1 for e in entries[:index] if e is not None)
             + MENU_SEPARATOR * sum(1 for e in entries[:index] if e is None))
        self.record(f"menu {menu} → {entry}")
        x = MENU_TITLES[menu] + 20
        opened = lambda: self.light_at(x, y - 15)
        self.click(MENU_TITLES[menu], MENU_Y)
        # The menu opens below its title, showing its light face above the entry's text. A menu
        # left open (a disabled entry was clicked) closes on the click instead: once more.
        deadline = time.monotonic() + 2
        while not opened() and time.monotonic() < deadline:
            time.sleep(0.05)
        if not opened():
            self.click(MENU_TITLES[menu], MENU_Y)
        self.wait_until(5, opened, f"the {menu} menu")
        self.click(MENU_TITLES[menu] + 30, y)
        # A disabled entry leaves the menu open; Escape closes it. The entries that open a
        # window are enabled whenever nothing records, and their window may be light too.
        if entry in ("Save As", "Import", "Export", "Episode Details", "Preferences", "Loudness",
                     "About", "Insert Silence", "Shorten Silences"):
            return self.after_command(entry)
        deadline = time.monotonic() + 1
        while opened() and time.monotonic() < deadline:
            time.sleep(0.05)
        if opened():
            self.record(f"{entry} is disabled: Escape")
            self.key("Escape")
            return
        self.after_command(entry)

    def light_at(self, x, y):
        r, g, b = self.pixels(x, y, 1, 1)
        return r >= 0xe0 and g >= 0xe0 and b >= 0xe0

    def act_shortcut(self):
        name = self.random.choice(sorted(SHORTCUTS))
        self.record(f"shortcut {name} ({SHORTCUTS[name]})")
        self.key(SHORTCUTS[name])
        if name == "play":
            self.after_command("Play")

    def after_command(self, entry):
        """What a command opens is answered or closed again, as a user would."""
        if entry == "Save As":
            self.answer_chooser("Save Project", None)
        elif entry == "Import":
            self.expect_alert = True
            self.answer_chooser("Import Audio", self.random.choice(self.audio))
        elif entry == "Export":
            self.expect_alert = True
            self.export_window()
        elif entry in ("Preferences", "Episode Details", "Loudness", "About"):
            titles = {"Preferences": "Preferences", "Episode Details": "Episode Details",
                      "Loudness": "Loudness", "About": "About Halvory"}
            self.close_window(titles[entry])
        elif entry == "Insert Silence":
            if self.press_green_button("Insert Silence"):
                self.wait_until(10, lambda: not self.window_named("Insert Silence"),
                                "the Insert Silence window to close")
                self.focus_main()
            else:
                self.close_window("Insert Silence")
        elif entry == "Shorten Silences":
            # Find, then Shorten once the search has found something to shorten.
            self.click_in_window("Shorten Silences", -149, -31)
            self.press_green_button("Shorten Silences", wait=10)
            self.close_window("Shorten Silences")
        elif entry == "Play":
            self.wait_transport()

    def window_named(self, title, prefix=False):
        for w, name in self.visible_windows():
            if name == title or (prefix and name.startswith(title)):
                return w
        return None

    def wait_for_window(self, seconds, title, what=None, prefix=False):
        found = []
        def shown():
            found[:] = [self.window_named(title, prefix)]
            return found[0] is not None
        self.wait_until(seconds, shown, what or f"the window '{title}'")
        return found[0]

    def close_window(self, title):
        w = self.wait_for_window(10, title)
        self.xdo("windowfocus", "--sync", w)
        self.key("ctrl+w")
        self.wait_until(10, lambda: not self.window_named(title), f"the window '{title}' to close")
        self.focus_main()

    def press_for_window(self, keys, title):
        """A shortcut that opens a window. Pressed right after the main window got the focus
        back, a key can come before the program saw the focus and be lost: pressed once more."""
        self.key(keys)
        deadline = time.monotonic() + 5
        while not self.window_named(title) and time.monotonic() < deadline:
            time.sleep(0.05)
        if not self.window_named(title):
            self.record(f"{keys} showed no '{title}': pressed again")
            self.focus_main()
            self.key(keys)

    def answer_chooser(self, title, path):
        """A file chooser answered with a typed path, or cancelled with Escape."""
        w = self.wait_for_window(20, title, f"the chooser '{title}'")
        self.xdo("windowfocus", "--sync", w)
        if path is None:
            self.key("Escape")
        else:
            self.key("ctrl+a")
            self.type_text(path)
            self.key("Return")
            deadline = time.monotonic() + 3
            while self.window_named(title) and time.monotonic() < deadline:
                time.sleep(0.05)
            if self.window_named(title):
                self.key("Return")
        self.wait_until(10, lambda: not self.window_named(title), f"the chooser '{title}' to close")
        self.focus_main()

    def geometry(self, w):
        """A window's x, y, width and height on the screen."""
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", w],
                                  capture_output=True, text=True).stdout
        g = dict(line.split("=") for line in geometry.split())
        return tuple(int(g[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def click_in_window(self, title, dx, dy):
        """Clicks the window at (dx, dy) from its bottom right corner."""
        x, y, width, height = self.geometry(self.wait_for_window(10, title))
        self.click(x + width + dx, y + height + dy)

    def press_green_button(self, title, wait=0):
        """Presses the window's green button once it shows (a dimmed one cannot be pressed);
        answers whether it was there within `wait` seconds."""
        x, y, width, height = self.geometry(self.wait_for_window(10, title))
        deadline = time.monotonic() + wait
        found = self.green_button(x, y, width, height)
        while found is None and time.monotonic() < deadline:
            time.sleep(0.1)
            found = self.green_button(x, y, width, height)
        if found is None:
            self.record(f"nothing to press in '{title}'")
            return False
        self.record(f"press the green button of '{title}'")
        self.click(*found)
        return True

    def export_window(self):
        w = self.wait_for_window(20, "Export to File", "the export window")
        x, y, width, height = self.geometry(w)
        self.record(f"the export window at {x},{y}, {width} x {height}")
        # WAV, the first entry of the format list.
        self.click(x + 222, y + 47)
        self.wait_until(10, lambda: self.light_at(x + 250, y + 77), "the format list")
        self.click(x + 250, y + 77)
        done = self.log_count("export completed")
        # The Export button: the window's green face, found on the screen, since the window
        # grows to its content after it is shown.
        found = []
        def button():
            found[:] = [self.green_button(x, y, width, height)]
            return found[0] is not None
        self.wait_until(10, button, "the export window's Export button")
        self.click(*found[0])
        self.exports += 1
        self.answer_chooser("Export", os.path.join(self.args.work, "exports",
                                                   f"export-{self.exports}.wav"))
        self.wait_until(120, lambda: self.log_count("export completed") > done, "the export to end")

    def act_export(self):
        self.record("export to WAV through the export window")
        self.press_for_window("ctrl+shift+e", "Export to File")
        self.export_window()

    def act_import(self):
        path = self.random.choice(self.audio)
        self.record(f"import {os.path.basename(path)} with Ctrl+I")
        self.press_for_window("ctrl+i", "Import Audio")
        self.answer_chooser("Import Audio", path)

    # The context menus, as the popups lay them out: entries of 40 pixels, separators of 13,
    # opened at the pointer and moved up or left to fit in the window.
    CONTEXT_MENUS = {
        "track header": ["Select All Clips", "Select Clips From Playhead", None, "Rename Track",
                         None, "Move Track Up", "Move Track Down", None, "Insert Track Above",
                         "Insert Track Below", None, "Delete Track"],
        "track row": ["Remove Gap", None, "Paste Clips at Playhead", None,
                      "Select Clips on Track", "Select Clips From Playhead"],
        "clip": ["Split Clip at Playhead", None, "Reset Fade In", "Reset Fade Out", None,
                 "Copy Clips", "Cut Clips", None, "Delete Clips", None,
                 "Select All Clips on Track", "Select All From This Clip"],
        "chapter": ["Rename Chapter", "Chapter Details…", "Delete Chapter"],
        "lane": ["Add Chapter"],
    }

    def act_context_menu(self):
        kind = self.random.choice(["track header", "track header", "track row", "clip", "clip",
                                   "chapter", "lane"])
        if kind == "track header":
            row, _ = self.random_row_y()
            x, y = self.random.randint(20, 180), self.row_top(row) + self.random.randint(4, 20)
            target = f"track {row + 1}'s header"
        elif kind == "clip" and self.pick_clip():
            row, left, right, clip = self.pick_clip()
            x, y = self.random.uniform(left + 3, right - 3), self.row_top(row) + 60
            target = f"clip {clip['id']}"
        elif kind == "chapter" and self.chapters_in_view():
            x, chapter = self.random.choice(self.chapters_in_view())
            x, y = x + 12, LANE_Y
            target = f"chapter {chapter['id']}"
        elif kind == "lane":
            x, y = self.random_time_x(), LANE_Y
            target = "the chapter lane"
        else:
            kind = "track row"
            x, (_, y) = self.random_time_x(), self.random_row_y()
            target = f"the track row at {x},{y}"
        entries = self.CONTEXT_MENUS[kind]
        entry = self.random.choice([e for e in entries if e])
        index = entries.index(entry)
        height = 40 * sum(1 for e in entries if e) + 13 * sum(1 for e in entries if not e)
        top = min(y, SCREEN_H - height)
        left = min(x, SCREEN_W - 220)
        item_y = (top + 20 + 40 * sum(1 for e in entries[:index] if e)
                  + 13 * sum(1 for e in entries[:index] if not e))
        self.record(f"right-click {target}, then {entry}")
        before = {w for w, _ in self.visible_windows()}
        self.click(x, y, button=3)
        self.click(left + 40, item_y)
        if entry in ("Rename Track", "Rename Chapter"):
            word = self.random.choice(WORDS + [""])
            self.record(f"type '{word}' and press Return")
            self.key("ctrl+a")
            if word:
                self.type_text(word)
            else:
                self.key("BackSpace")
            self.key("Return")
        else:
            self.key("Escape")
        for w, name in self.visible_windows():
            if w not in before and name != self.title:
                self.record(f"close the window '{name}'")
                self.xdo("windowfocus", "--sync", w)
                self.key("ctrl+w")
                self.wait_until(10, lambda: not self.window_named(name), f"'{name}' to close")
                self.focus_main()

    def act_drag_and_key(self):
        """A clip dragged by its header, and a command given before the button is let go."""
        c = self.pick_clip()
        if not c:
            return self.act_marquee()
        row, left, right, clip = c
        name = self.random.choice(["undo", "redo", "delete", "cut", "split all", "select all",
                                   "zoom in", "play", "seek to end", "paste"])
        x0, y0 = self.random.uniform(left + 5, right - 5), self.row_top(row) + 12
        x1 = min(max(x0 + self.random.uniform(-4, 4) * self.pps(), HEADERS_W + 1), SCREEN_W - 10)
        y1 = y0 + self.random.choice([0, ROW_H, -ROW_H])
        y1 = min(max(y1, ROWS_TOP + 4), MASTER_TOP - 4)
        self.record(f"drag clip {clip['id']}'s header from {x0:.0f},{y0} to {x1:.0f},{y1:.0f} "
                    f"with {name} ({SHORTCUTS[name]}) halfway")
        words = ["mousemove", "--sync", int(x0), int(y0), "mousedown", 1]
        for i in range(1, 5):
            words += ["mousemove", "--sync", int(x0 + (x1 - x0) * i / 8),
                      int(y0 + (y1 - y0) * i / 8)]
        words += ["key", SHORTCUTS[name]]
        for i in range(5, 9):
            words += ["mousemove", "--sync", int(x0 + (x1 - x0) * i / 8),
                      int(y0 + (y1 - y0) * i / 8)]
        words += ["mouseup", 1]
        self.xdo(*words)

    def act_import_then_export(self):
        """An export asked for while the file just imported is still being read."""
        path = self.random.choice(self.audio)
        self.record(f"import {os.path.basename(path)}, and export to WAV at once")
        self.press_for_window("ctrl+i", "Import Audio")
        self.answer_chooser("Import Audio", path)
        self.press_for_window("ctrl+shift+e", "Export to File")
        self.export_window()

    def act_escape(self):
        self.record("Escape")
        self.key("Escape")

    def act_wheel(self):
        x, (_, y) = self.random_time_x(), self.random_row_y()
        modifier = self.random.choice(["ctrl", "shift", None])
        button = self.random.choice([4, 5])
        self.record(f"wheel {'up' if button == 4 else 'down'} at {x},{y}"
                    + (f" with {modifier}" if modifier else ""))
        self.click(x, y, button=button, modifier=modifier, repeat=self.random.randint(1, 3))

    def act_add_track(self):
        if self.layout and len(self.layout["track_order"]) >= MAX_TRACKS:
            return self.act_click_background()
        self.record("click Add Track")
        self.click(*ADD_TRACK)

    def act_track_button(self):
        rows = self.visible_rows()
        row = self.random.choice(rows or [0])
        which = self.random.choice(["SOLO", "MUTE", "ARM"])
        y = self.row_top(row) + {"SOLO": SOLO_Y, "MUTE": MUTE_Y, "ARM": ARM_Y}[which]
        self.record(f"click {which} of track {row + 1}")
        self.click(BUTTONS_X, y)

    def act_effect(self):
        rows = self.visible_rows()
        master = self.random.random() < 0.3
        slot = self.random.randrange(4)
        top = MASTER_TOP if master else self.row_top(self.random.choice(rows or [0]))
        owner = "the master" if master else f"track {(top - ROWS_TOP) // ROW_H + 1}"
        choice = self.random.choice(["entry", "entry", "filter", "close"])
        entry = self.random.randrange(4)
        self.record(f"click FX{slot + 1} of {owner}, then "
                    + {"entry": f"choose entry {entry + 1}", "filter": "choose Fast Lookahead",
                       "close": "close the list"}[choice])
        before = {w for w, _ in self.visible_windows()}
        self.click(SLOT_X, top + SLOT_Y[slot])
        deadline = time.monotonic() + 3
        while not self.window_named("Select FX", prefix=True) and time.monotonic() < deadline:
            time.sleep(0.05)
        w = self.window_named("Select FX", prefix=True)
        if not w:
            self.record("no effects window: the click met no slot")
            return
        if choice == "close":
            self.xdo("windowfocus", "--sync", w)
            self.key("ctrl+w")
        else:
            if choice == "filter":
                # The window keeps its filter from the last time: the whole text is replaced,
                # and the list may already show the plugin.
                listed = self.pixels(0, 60, 360, 400)
                self.click(180, 22)
                self.key("ctrl+a")
                self.type_text("Fast Lookahead")
                deadline = time.monotonic() + 3
                while self.pixels(0, 60, 360, 400) == listed and time.monotonic() < deadline:
                    time.sleep(0.05)
                entry = 0
            # Entries of 83 pixels below the 44-pixel filter bar and a section's 28-pixel title;
            # a click on a later section's title chooses nothing, and the list is closed.
            self.click(60, 44 + 28 + 41 + 83 * entry)
            deadline = time.monotonic() + 3
            while self.window_named("Select FX", prefix=True) and time.monotonic() < deadline:
                time.sleep(0.05)
            if self.window_named("Select FX", prefix=True):
                self.xdo("windowfocus", "--sync", w)
                self.key("ctrl+w")
        self.wait_until(20, lambda: not self.window_named("Select FX", prefix=True), "the effects window to close")
        # An editor the choice opened is hidden again from its slot.
        for w2, name in self.visible_windows():
            if w2 not in before and name != self.title:
                self.record(f"hide the editor '{name}' from its slot")
                self.click(SLOT_EDITOR_X, top + SLOT_Y[slot])
                self.wait_until(10, lambda: not self.window_named(name), f"'{name}' to close")
        self.focus_main()

    def playing(self):
        text = self.log_text()
        return text.rfind("playback started") > text.rfind("playback stopped")

    def recording(self):
        text = self.log_text()
        return text.rfind("recording started") > text.rfind("recording stopped")

    def wait_transport(self):
        """Play or Stop is seen in the log within 5 s: the window answers."""
        started, stopped = self.transport_before
        self.wait_until(5, lambda: self.log_count("playback started") > started
                        or self.log_count("playback stopped") > stopped, "playback to start or stop")

    def act_record(self):
        self.record("record a short take with Ctrl+R, then stop")
        started = self.log_count("recording started")
        seen = len(self.log_text())
        self.key("ctrl+r")
        self.wait_until(10, lambda: self.log_count("recording started") > started
                        or "alert shown: " in self.log_text()[seen:], "the recording to start")
        if self.log_count("recording started") > started:
            takes = os.path.join(os.environ["HOME"], "Music", "Halvory", "Recordings")
            def take_grew():
                sizes = [os.path.getsize(os.path.join(takes, f)) for f in os.listdir(takes)] \
                    if os.path.isdir(takes) else []
                return sizes and max(sizes) > 44 + 44100 * 2 * 2 // 2
            try:
                self.wait_until(10, take_grew, "the take to reach half a second")
            except Failure:
                pass  # a take from an earlier recording may be the largest; stop anyway
            stopped = self.log_count("recording stopped")
            self.key("ctrl+r")
            self.wait_until(10, lambda: self.log_count("recording stopped") > stopped,
                            "the recording to stop")
            if self.playing():
                self.key("space")
                self.wait_until(10, lambda: not self.playing(), "playback to stop")

    # The checks every few actions ------------------------------------------------------------

    def save(self, seconds=5):
        """Ctrl+S: the file is written within 5 s, which also shows the window answers; after a
        batch of undos the time they take is allowed for too."""
        if self.recording():
            self.key("ctrl+r")
            self.wait_until(10, lambda: not self.recording(), "the recording to stop")
        self.focus_main()
        before = os.stat(self.project).st_mtime_ns
        self.key("ctrl+s")
        self.wait_until(seconds, lambda: os.stat(self.project).st_mtime_ns != before,
                        "Ctrl+S to write the project")
        # The file is written whole before the status says so; read it once it parses.
        self.wait_until(5, self.read_layout, "the saved project to parse")
        # The tracks back at the top, where the rows are looked for (adding a track scrolls).
        self.xdo("mousemove", "--sync", 800, ROWS_TOP + 100, "click", "--repeat", 16, "--delay", 20, 4)

    def read_layout(self):
        try:
            with open(self.project, encoding="utf-8") as f:
                self.layout = json.load(f)
            return True
        except (OSError, ValueError):
            return False

    def check_info(self):
        result = subprocess.run([self.args.cli, "info", self.project], capture_output=True,
                                text=True)
        if result.returncode != 0:
            raise Failure(f"halvory-cli info failed with {result.returncode}:\n{result.stdout}"
                          f"{result.stderr}")

    def check_windows(self):
        """Only the main window is left open; a stray one is closed, an alert must be expected."""
        for w, name in self.visible_windows():
            if name != self.title:
                self.record(f"close the stray window '{name}'")
                self.xdo("windowfocus", "--sync", w)
                self.key("Escape", "ctrl+w")
        self.focus_main()

    def after_action(self):
        for alert in self.new_alerts():
            if not self.expect_alert:
                raise Failure(f"an alert that no input asked for: {alert}")
            self.record(f"dismiss the alert: {alert}")
            self.dismiss_alert()
        self.check_alive()

    # The run -------------------------------------------------------------------------------------

    def setup(self):
        """The starting project's effects: the built-in Compressor on track 1 and Debian's Fast
        Lookahead limiter (LV2) on the master, then saved as the file undo must lead back to."""
        w = self.wait_for_window(120, self.title, "the main window")
        self.xdo("windowsize", "--sync", w, SCREEN_W, SCREEN_H)
        self.wait_until(60, lambda: "main window shown" in self.log_text(), "the main window")
        self.wait_until(600, lambda: "Plugin scan completed" in self.log_text(), "the plugin scan")
        self.focus_main()
        self.click(SLOT_X, ROWS_TOP + SLOT_Y[0])
        self.wait_until(20, lambda: self.window_named("Select FX1 for Host"), "the effects window")
        self.click(47, 100)
        self.wait_until(20, lambda: self.window_named("Compressor"), "the Compressor's editor")
        self.click(SLOT_EDITOR_X, ROWS_TOP + SLOT_Y[0])
        self.wait_until(20, lambda: not self.window_named("Compressor"), "the editor to close")
        self.click(SLOT_X, MASTER_TOP + SLOT_Y[0])
        self.wait_until(20, lambda: self.window_named("Select FX1 for Master"), "the effects window")
        list_before = self.pixels(0, 60, 360, 400)
        self.click(180, 22)
        self.type_text("Fast Lookahead")
        self.wait_until(10, lambda: self.pixels(0, 60, 360, 400) != list_before, "the filter")
        self.click(60, 100)
        self.wait_until(30, lambda: "Preparing 'Fast Lookahead limiter'" in self.log_text(),
                        "the LV2 plugin")
        self.wait_until(20, lambda: not self.window_named("Select FX1 for Master"),
                        "the effects window to close")
        self.focus_main()
        self.save()
        info = subprocess.run([self.args.cli, "info", self.project], capture_output=True,
                              text=True).stdout
        for needed in ("effect slot 1: Compressor", "effect slot 1: Fast Lookahead limiter",
                       "Chapters: 3"):
            if needed not in info:
                raise Failure(f"the starting project lacks '{needed}':\n{info}")
        shutil.copy(self.project, os.path.join(self.args.out, "start.halvory"))
        self.start = undoable_state(self.layout)
        self.log_seen = len(self.log_text())

    ACTIONS = [("click_background", 8), ("click_clip_body", 8), ("click_clip_header", 8),
               ("drag_clip", 9), ("trim_clip", 6), ("fade", 5), ("marquee", 4), ("region", 5),
               ("chapter_add", 3), ("chapter", 8), ("menu", 12), ("shortcut", 18),
               ("add_track", 2), ("track_button", 4), ("effect", 3), ("record", 1),
               ("export", 1), ("import", 1), ("escape", 4), ("wheel", 3), ("right_click", 1),
               ("context_menu", 8), ("drag_and_key", 4), ("import_then_export", 1)]

    def run(self):
        self.setup()
        end = time.monotonic() + self.args.seconds
        kinds = [k for k, _ in self.ACTIONS]
        weights = [w for _, w in self.ACTIONS]
        while time.monotonic() < end:
            kind = self.random.choices(kinds, weights)[0]
            # Recording, importing, exporting and loading a plugin may be refused with an alert.
            self.expect_alert = kind in ("record", "import", "export", "effect",
                                         "import_then_export")
            self.transport_before = (self.log_count("playback started"),
                                     self.log_count("playback stopped"))
            getattr(self, "act_" + kind)()
            self.shot()
            self.after_action()
            if self.count % 10 == 0:
                self.check_windows()
                self.save()
                if self.count % 50 == 0:
                    self.check_info()
        self.finish()

    def finish(self):
        """Undo until nothing changes any more, save, and compare with the starting project."""
        if self.recording():
            self.key("ctrl+r")
            self.wait_until(10, lambda: not self.recording(), "the recording to stop")
        if self.playing():
            self.key("space")
            self.wait_until(10, lambda: not self.playing(), "playback to stop")
        self.check_windows()
        self.key("Escape")
        self.save()
        previous = None
        for batch in range(200):
            self.record("press Undo 20 times")
            for _ in range(20):
                self.key("ctrl+z")
            self.save(60)
            state = undoable_state(self.layout)
            if state == previous:
                break
            previous = state
        else:
            raise Failure("undo did not come to an end after 4000 presses")
        self.shot()
        self.expect_alert = False
        self.after_action()
        self.check_info()
        if self.start != previous:
            raise Failure("undoing everything does not give back the starting project:\n"
                          + describe_difference(self.start, previous))
        print(f"monkey: {self.count} actions, {self.exports} exports; undoing everything gave "
              f"back the starting project")

    def report(self, failure):
        print(f"monkey: FAILED after {self.count} actions (seed {self.args.seed}): {failure}",
              file=sys.stderr)
        print("monkey: the last actions:", file=sys.stderr)
        for line in self.actions:
            print("  " + line, file=sys.stderr)
        for path in self.shots:
            kept = os.path.join(self.args.out, os.path.basename(path))
            shutil.copy(path, kept)
            print(f"monkey: screenshot {kept}", file=sys.stderr)
        try:
            failed = os.path.join(self.args.out, "failure.png")
            self.screenshot(failed)
            print(f"monkey: screenshot at the failure {failed}", file=sys.stderr)
        except subprocess.CalledProcessError:
            pass
        with open(os.path.join(self.args.out, "actions.txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(self.actions) + "\n")


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="command", required=True)
    p = sub.add_parser("project")
    p.add_argument("file")
    p.add_argument("audio")
    r = sub.add_parser("run")
    for name in ("log", "project", "audio", "cli", "work", "out"):
        r.add_argument("--" + name, required=True)
    r.add_argument("--seed", type=int, required=True)
    r.add_argument("--seconds", type=float, required=True)
    r.add_argument("--pid", type=int, required=True)
    args = parser.parse_args()
    if args.command == "project":
        write_project(args.file, args.audio)
        return 0
    monkey = Monkey(args)
    try:
        monkey.run()
    except (Failure, subprocess.CalledProcessError) as failure:
        monkey.report(failure)
        return 1
    with open(os.path.join(args.out, "actions.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(monkey.actions) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

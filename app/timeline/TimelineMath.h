#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "orvo.h"

// The timeline's arithmetic, shared by the drawing items and the QML (through the view context):
// time texts, the ruler, waveform columns, fades, the mini-map, zoom, scrolling, following the
// playhead, trimming and fading. Plain functions of plain values; every function answers
// something harmless (nothing to draw, zero, the input) for zero, negative or non-finite input
// rather than dividing by zero.
namespace vorrand::vexal::timeline {

struct Point {
  double x = 0;
  double y = 0;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

// Below this scale the ruler has no interval and the waveform no columns worth drawing.
inline constexpr double min_drawable_pixels_per_second = 0.2;
// Whether a timeline item `width` pixels wide can draw at `pixels_per_second`.
bool is_drawable(double pixels_per_second, double width);

// ---- Time texts ----

// A time split into its displayed fields, all taken from the time rounded to whole
// milliseconds so that no field can disagree with another (1999.6 ms is 2 s, not 1 s and 1000).
struct TimeFields {
  std::int64_t hours = 0;
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;
};
// Negative and non-finite times count as 0.
TimeFields split_milliseconds(double milliseconds);
// The ruler's label: "HH:MM:SS", with ".mmm" when the milliseconds are not zero. Hours grow past
// two digits.
std::string format_ruler_time(double milliseconds);
// The header's time display: always "HH:MM:SS.mmm".
std::string format_time_display(double seconds);

// ---- Ruler ----

// A labelled line every `major_ms`, divided into `subdivisions` minor steps.
struct RulerInterval {
  int major_ms = 0;
  int subdivisions = 1;
  int minor_ms() const { return major_ms / subdivisions; }
};
// The finest interval whose label lines stand at least 120 pixels apart; none at or below the
// drawable scale.
std::optional<RulerInterval> ruler_interval(double pixels_per_second);
// Tick numbers (in minor steps) that cover the visible range, starting one major interval early
// so that a label whose line is just left of the view still shows. Empty when last < first.
struct TickRange {
  std::int64_t first = 0;
  std::int64_t last = -1;
  bool empty() const { return last < first; }
};
TickRange ruler_tick_range(double visible_start, double visible_end, RulerInterval interval);
bool is_major_tick(std::int64_t tick, RulerInterval interval);
// The tick's time in milliseconds and its x in the ruler.
double ruler_tick_milliseconds(std::int64_t tick, RulerInterval interval);
double ruler_tick_x(std::int64_t tick, RulerInterval interval, double pixels_per_second,
                    double offset_x);
// Rows of the ruler: minor ticks leave a gap between these for the labels.
inline constexpr double ruler_minor_tick_top_end = 40;
inline constexpr double ruler_minor_tick_bottom_start = 72;
inline constexpr double ruler_label_baseline = 54;
inline constexpr double ruler_label_indent = 4;

// ---- Waveform ----

// Columns the item shows: at least one per whole pixel of its width (missing ones are silence);
// 0 when it cannot draw.
std::int64_t waveform_column_count(std::int64_t fetched, double width, double pixels_per_second);
// The clip's fade envelope: its whole source region and fade lengths, in seconds.
struct ClipFades {
  double full_start = 0;
  double full_end = 0;
  double fade_in = 0;
  double fade_out = 0;
};
// The source time of column `column` of a view that starts at `region_start`.
double waveform_column_time(std::int64_t column, double pixels_per_second, double region_start);
// The clip's fade gain at source time `time`.
double fade_gain(double time, const ClipFades& fades);
// The column's level on the meter scale, 0 (floor) to 1 (full scale), after the fade gain.
float waveform_column_level(OrvoDecimatedSample column, double gain);
// A bar from the bottom edge up to `top`; `clipping` bars are drawn full height in their own
// colour. None for silence.
struct WaveformBar {
  double top = 0;
  bool clipping = false;
};
std::optional<WaveformBar> waveform_bar(float level, double height);

// ---- Fades ----

// What a fades overlay shows: the visible part of the clip's source and the fade envelope.
struct FadeView {
  double pixels_per_second = 0;
  double region_start = 0;
  double region_end = 0;
  ClipFades fades;
};
using Quad = std::array<Point, 4>;
// The shaded area above the fade line across a `width` × `height` item; none for a fade shorter
// than one pixel. Corners outside the item are left unclamped.
std::optional<Quad> fade_in_polygon(const FadeView& view, double width, double height);
std::optional<Quad> fade_out_polygon(const FadeView& view, double width, double height);

// ---- Mini-map ----

struct MiniMapLayout {
  double seconds_to_x = 0;
  int lane_height = 0;
  int lane_pitch = 0;
};
// Lanes of 1 to 6 pixels with a pixel between them; none for an empty project or item.
std::optional<MiniMapLayout> mini_map_layout(double width, double height, double end_of_project,
                                             std::int64_t track_count);
// A clip's rectangle in its lane, at least one pixel wide.
Rect mini_map_clip(const MiniMapLayout& layout, std::int64_t row, double track_start,
                   double track_end);
// The background-coloured pixel at a clip's right edge that keeps adjacent clips apart.
Rect mini_map_clip_edge(const Rect& clip);

// ---- Zoom ----

inline constexpr double min_pixels_per_second = 0.25;
inline constexpr double max_pixels_per_second = 24000;
inline constexpr double default_pixels_per_second = 24;
// The zoom level z = log2(pixels per second) + 2, and back; levels are clamped to the zoom
// range (0.25 to 24000 pixels per second).
double zoom_level(double pixels_per_second);
double pixels_per_second_at_zoom_level(double level);
double clamp_zoom_level(double level);
// The zoom change of one wheel event turned by `angle_delta_y` (eighths of a degree): 0.1 per
// notch, so that smooth-scrolling wheels do not zoom faster.
double wheel_zoom_delta(double angle_delta_y);

// ---- Scrolling ----

// The tracks view's content x for a wish `x`: whole pixels within 0..content − view.
double clamp_content_x(double x, double content_width, double view_width);
// The content x after a zoom from `old_pps` to `new_pps` that keeps time `anchor` at the same
// place on screen, clamped; the content is `end_of_project` seconds long.
double anchored_zoom_content_x(double old_content_x, double anchor, double old_pps, double new_pps,
                               double end_of_project, double view_width);
// The content x that centres time `playhead` in the view, clamped.
double centred_content_x(double playhead, double pixels_per_second, double end_of_project,
                         double view_width);
// Where the view should start (in seconds) to keep the playhead `playhead` in sight while
// following it; none when the view stays.
std::optional<double> follow_playhead_view_start(double playhead, double visible_start,
                                                 double visible_end);

// ---- Clips ----

// A clip on its track row: x and width in content pixels, never narrower than two pixels so
// that a very short clip can still be seen and grabbed.
inline constexpr double min_clip_width = 2;
struct ClipSpan {
  double x = 0;
  double width = min_clip_width;
};
ClipSpan clip_span(double track_start, double track_end, double pixels_per_second);

// A range of source time in seconds.
struct SourceRange {
  double start = 0;
  double end = 0;
};
// The part of a clip's source region that lies in the visible timeline: the waveform fetches
// only that.
SourceRange visible_source_region(double source_start, double source_end, double source_duration,
                                  double track_start, double visible_start, double visible_end);

// Whether a marquee from rows `start_row`..`end_row` and times (`start_time`, `end_time`) touches
// a clip of row `row` spanning `track_start`..`track_end` on the timeline.
bool is_under_marquee(std::int64_t row, double track_start, double track_end,
                      std::int64_t start_row, std::int64_t end_row, double start_time,
                      double end_time);
// Whether a clip shows the selection colour: its own selection, or the preview of a marquee
// (`preview_style` a SelectionStyle number; 0 means no marquee over it).
bool is_clip_highlighted(bool selected, int preview_style);

// How far the pointer travels, in pixels along either axis, before a press becomes a drag.
inline constexpr double drag_start_distance = 3;
bool is_past_drag_start(double dx, double dy);
// The time offset of a clip drag: the permitted offset when the drag started plus whole pixels.
double drag_time_offset(double offset_at_start, double pixels, double pixels_per_second);
// How far beyond a clip's top or bottom edge the pointer goes before the drag asks for the
// next track.
inline constexpr double track_change_threshold = 6;
// The track offset a drag asks for: one more than the current (permitted) offset when the
// pointer is more than the threshold below the clip as drawn at that offset, one less when above.
// `pointer_y` and `clip_height` are in the clip's own coordinates before any offset.
std::int64_t drag_track_offset(std::int64_t current_offset, double pointer_y, double clip_height,
                               double row_height);

// Whether `time` lies strictly inside `start`..`end` (a split there leaves two clips).
bool is_strictly_inside(double time, double start, double end);
// The scroll of one wheel event along one axis: the pixel delta of a high-resolution wheel, else
// the angle delta / 4, inverted so that turning the wheel towards the user moves the view down.
double wheel_scroll_delta(double pixel_delta, double angle_delta);
// The zoom change of a pinch whose scale changed by `scale_change` since its last update.
double pinch_zoom_delta(double scale_change);
// The time that a mini-map `width` pixels wide shows at `x`, within the project.
double mini_map_time(double x, double width, double end_of_project);

// ---- Selections on the tracks ----

inline constexpr double track_row_height = 150;
// Tracks and times that a marquee or region covers. Rows of a marquee are inclusive; the region
// hands the row after its last as `end_row`.
struct TrackSpan {
  int first_row = 0;
  int end_row = 0;
  double from = 0;
  double to = 0;
};
// The marquee between two content points: the rows of its top and bottom edges and the times of
// its left and right edges, never before the start of the timeline.
TrackSpan marquee_span(Point press, Point current, double pixels_per_second);
// The region between an anchor and the pointer (x in seconds, y in content pixels), snapped to
// whole tracks and kept within the content.
Rect region_rect(Point anchor, Point current, double pixels_per_second, double content_width,
                 double content_height);
// Whether a region covers anything: at least a pixel wide and a track tall.
bool is_usable_region(const Rect& region);
TrackSpan region_span(const Rect& region, double pixels_per_second);
// The track row a drop at content height `y` lands on; none below the last track.
std::optional<int> drop_row(double y, int track_count);

// ---- Trimming and fades ----

// Shortest clip a trim leaves, in seconds.
inline constexpr double min_trimmed_length = 0.0005;
// Whether a track region from `start` to `end` keeps the shortest length. A trim clamped to the
// shortest length must pass even when the sums that placed its edges rounded a little short.
bool keeps_trimmed_length(double start, double end);
// A new source start within 0..source end − the shortest length.
double clamp_trim_start(double new_source_start, double source_end);
// A new source end within source start + the shortest length..the audio's duration.
double clamp_trim_end(double new_source_end, double source_start, double source_duration);
// A fade length is never negative.
double clamp_fade_duration(double seconds);

// The start offset (seconds) a left-edge trim dragged by `seconds` gives a clip: the source start
// stays within 0..source end − the shortest length, and the clip does not start before 0 on the
// timeline.
double trim_start_offset(double seconds, double source_start, double source_end,
                         double track_start);
// The end offset a right-edge trim dragged by `seconds` gives: the source end stays within
// source start + the shortest length..the audio's duration.
double trim_end_offset(double seconds, double source_start, double source_end,
                       double source_duration);
// A fade dragged by `seconds` from `fade_at_start` (negative `seconds` shorten a fade-in; for a
// fade-out the caller passes the leftward distance).
double dragged_fade_duration(double fade_at_start, double seconds);

}  // namespace vorrand::vexal::timeline

/*
 * Pure arithmetic that turns times, pixels and track rows into one another for drawing and editing
 * a timeline. Nothing is kept between calls, so the functions can be called in any order.
 * Horizontal positions hinge on pixels per second: multiplying seconds by it gives content pixels,
 * and dividing goes back. Inputs are mostly screened first, often as !(x > 0) because that form
 * also rejects NaN, and the results are then clamped. Small helpers carry the shared rules:
 * is_drawable gates the ruler and waveform, clamp_content_x ends the zoom and centring paths, and
 * row_at and time_at turn content points into rows and times.
 */
#include "timeline/TimelineMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vorrand::vexal::timeline {

namespace {

// Milliseconds past this (about 285 years) are shown as this; keeps llround defined.
constexpr double longest_time_ms = 9.0e15;

struct RulerRow {
  double up_to_ms;  // milliseconds covered by 120 pixels
  RulerInterval interval;
};

// Rows must stay in ascending up_to_ms, because ruler_interval takes the first that fits. Each
// up_to_ms equals its major_ms, which is what keeps labels at least 120 pixels apart, and each
// major_ms divides evenly by its subdivisions, so minor_ms loses nothing to integer division.
constexpr std::array<RulerRow, 10> ruler_rows{{
    {10, {10, 10}},
    {50, {50, 10}},
    {100, {100, 10}},
    {1000, {1000, 10}},
    {5000, {5000, 5}},
    {10000, {10000, 10}},
    {30000, {30000, 6}},
    {60000, {60000, 6}},
    {300000, {300000, 5}},
    {600000, {600000, 10}},
}};

// The up_to_ms bounds in ruler_rows are stated for this spacing, so the two change together.
constexpr double ruler_label_spacing_px = 120;

bool finite(double value) {
  return std::isfinite(value);
}

}  // namespace

// The scale limit is exclusive: exactly 0.2 pixels per second is not drawable.
bool is_drawable(double pixels_per_second, double width) {
  return finite(pixels_per_second) && finite(width) &&
         pixels_per_second > min_drawable_pixels_per_second && width > 0;
}

TimeFields split_milliseconds(double milliseconds) {
  if (!(milliseconds > 0) || !finite(milliseconds)) {
    return {};
  }
  // Rounding once, before splitting, lets a carry reach every field. 3661001.4 becomes 3661001,
  // which splits into 1 h, 1 min, 1 s and 1 ms.
  const std::int64_t total = std::llround(std::min(milliseconds, longest_time_ms));
  const std::int64_t whole_seconds = total / 1000;
  return {whole_seconds / 3600, static_cast<int>(whole_seconds / 60 % 60),
          static_cast<int>(whole_seconds % 60), static_cast<int>(total % 1000)};
}

std::string format_ruler_time(double milliseconds) {
  const TimeFields fields = split_milliseconds(milliseconds);
  char text[64];
  // This tests the rounded field, so 999.7 ms has already become one full second and prints as
  // 00:00:01 without a fraction.
  if (fields.milliseconds < 1) {
    std::snprintf(text, sizeof text, "%02lld:%02d:%02d", static_cast<long long>(fields.hours),
                  fields.minutes, fields.seconds);
  } else {
    std::snprintf(text, sizeof text, "%02lld:%02d:%02d.%03d", static_cast<long long>(fields.hours),
                  fields.minutes, fields.seconds, fields.milliseconds);
  }
  return text;
}

std::string format_time_display(double seconds) {
  const TimeFields fields = split_milliseconds(seconds * 1000);
  char text[64];
  std::snprintf(text, sizeof text, "%02lld:%02d:%02d.%03d", static_cast<long long>(fields.hours),
                fields.minutes, fields.seconds, fields.milliseconds);
  return text;
}

std::optional<RulerInterval> ruler_interval(double pixels_per_second) {
  // Only the scale matters here; the width of 1 just satisfies the width check. Passing it also
  // rules out a division by zero below.
  if (!is_drawable(pixels_per_second, 1)) {
    return std::nullopt;
  }
  // At 24 pixels per second, 120 pixels cover 5000 ms, which still fits the 5000 row: a label
  // every 5 s with minor ticks 1 s apart. At 100 they cover 1200 ms, so the same row is chosen and
  // labels stand 500 pixels apart.
  const double covered_ms = ruler_label_spacing_px * 1000 / pixels_per_second;
  for (const RulerRow& row : ruler_rows) {
    if (covered_ms <= row.up_to_ms) {
      return row.interval;
    }
  }
  return std::nullopt;
}

TickRange ruler_tick_range(double visible_start, double visible_end, RulerInterval interval) {
  const double minor = interval.minor_ms();
  // A default RulerInterval has a minor step of 0 and ends here with an empty range. The bound on
  // the times keeps the quotients below within std::int64_t.
  if (!(minor > 0) || !finite(visible_start) || !finite(visible_end) ||
      std::max(std::abs(visible_start), std::abs(visible_end)) * 1000 > longest_time_ms) {
    return {};
  }
  const auto last = static_cast<std::int64_t>(std::floor(visible_end * 1000 / minor));
  // With 1000 ms minor steps, 5 subdivisions and a view of 12.3 to 20 s, last is 20 and first is
  // 13 - 5 = 8, so the label line at tick 10 is included. Ticks before time 0 are cut off; a view
  // wholly before 0 gets a negative last and is therefore empty.
  const auto first =
      std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(visible_start * 1000 / minor)) -
                                    interval.subdivisions);
  return {first, last};
}

// The subdivisions test comes first because a remainder by zero is undefined.
bool is_major_tick(std::int64_t tick, RulerInterval interval) {
  return interval.subdivisions > 0 && tick % interval.subdivisions == 0;
}

double ruler_tick_milliseconds(std::int64_t tick, RulerInterval interval) {
  return static_cast<double>(tick) * interval.minor_ms();
}

// Each x is derived from the tick number rather than by adding steps, so rounding does not build
// up along the ruler. Tick 13 of 1000 ms at 24 pixels per second with offset 300 lands at 312 -
// 300 = 12.
double ruler_tick_x(std::int64_t tick, RulerInterval interval, double pixels_per_second,
                    double offset_x) {
  return ruler_tick_milliseconds(tick, interval) / 1000 * pixels_per_second - offset_x;
}

std::int64_t waveform_column_count(std::int64_t fetched, double width, double pixels_per_second) {
  if (!is_drawable(pixels_per_second, width)) {
    return 0;
  }
  // A width of 100.4 needs 101 columns even if only 90 were fetched; 150 fetched columns stay 150.
  return std::max(fetched, static_cast<std::int64_t>(std::ceil(width)));
}

double waveform_column_time(std::int64_t column, double pixels_per_second, double region_start) {
  if (!(pixels_per_second > 0)) {
    return region_start;
  }
  // One column is one pixel wide, so column 48 at 24 pixels per second lies 2 s after
  // region_start.
  return static_cast<double>(column) / pixels_per_second + region_start;
}

double fade_gain(double time, const ClipFades& fades) {
  // The envelope takes absolute source times, not lengths. A clip of 10 to 20 s with fades of 2
  // and 3 s passes 10, 20, 12 and 17.
  return orvo_region_envelope_calculate_gain(time, fades.full_start, fades.full_end,
                                             fades.full_start + fades.fade_in,
                                             fades.full_end - fades.fade_out);
}

float waveform_column_level(OrvoDecimatedSample column, double gain) {
  const auto g = static_cast<float>(gain);
  // The extreme further from zero decides the level, so a column that swings mostly negative is
  // not understated. The gain has to be applied here, while the samples are still linear.
  const float magnitude = std::max(std::abs(column.max * g), std::abs(column.min * g));
  return orvo_normalize_decibel(orvo_magnitude_to_decibel(magnitude));
}

std::optional<WaveformBar> waveform_bar(float level, double height) {
  if (!(height > 0) || !finite(height) || std::isnan(level)) {
    return std::nullopt;
  }
  // Full scale is settled before top is computed, so a clipping bar has top 0 and no later step
  // sees a level of 1 or more.
  if (level >= 1) {
    return WaveformBar{0, true};
  }
  const double top = (1 - static_cast<double>(level)) * height;
  // y grows downwards: level 0.25 in a height of 80 gives top 60, while level 0 or below gives a
  // top at or under the bottom edge, hence no bar.
  if (top >= height) {
    return std::nullopt;
  }
  return WaveformBar{top, false};
}

namespace {

bool fade_is_visible(double pixels_per_second, double fade, double width, double height) {
  return width > 0 && height > 0 && fade > 0 && finite(fade) && finite(pixels_per_second) &&
         pixels_per_second * fade >= 1;
}

}  // namespace

std::optional<Quad> fade_in_polygon(const FadeView& view, double width, double height) {
  const ClipFades& fades = view.fades;
  if (!fade_is_visible(view.pixels_per_second, fades.fade_in, width, height)) {
    return std::nullopt;
  }
  // The rise is 0 at the clip's start and 1 where the fade-in ends. For a 2 s fade viewed from 0
  // to 4 s at height 100, the left corner is at y 100 and the right one at -100, so the line
  // crosses the top edge exactly at 2 s. Clamping the corner to 0 would flatten the slope and move
  // that crossing.
  const auto rise = [&](double t) { return (t - fades.full_start) / fades.fade_in; };
  return Quad{{{0, 0},
               {width, 0},
               {width, (1 - rise(view.region_end)) * height},
               {0, (1 - rise(view.region_start)) * height}}};
}

std::optional<Quad> fade_out_polygon(const FadeView& view, double width, double height) {
  const ClipFades& fades = view.fades;
  if (!fade_is_visible(view.pixels_per_second, fades.fade_out, width, height)) {
    return std::nullopt;
  }
  const double fade_start = fades.full_end - fades.fade_out;
  // The fall is 0 where the fade-out begins and 1 at the clip's end, so the line descends from the
  // top edge to the bottom. A view that starts before the fade gives a negative y at the left,
  // which keeps the slope true.
  const auto fall = [&](double t) { return (t - fade_start) / fades.fade_out; };
  return Quad{{{width, 0},
               {width, fall(view.region_end) * height},
               {0, fall(view.region_start) * height},
               {0, 0}}};
}

std::optional<MiniMapLayout> mini_map_layout(double width, double height, double end_of_project,
                                             std::int64_t track_count) {
  if (!(end_of_project > 0) || !finite(end_of_project) || track_count <= 0 || !(width > 0) ||
      !finite(width) || !finite(height)) {
    return std::nullopt;
  }
  const double count = static_cast<double>(track_count);
  // The count - 1 gaps are taken off before dividing. Height 40 with 8 tracks gives 33 / 8 =
  // 4.125, so lanes of 4 at a pitch of 5. With many tracks the minimum of 1 wins and the lanes run
  // past the given height.
  const double lane = std::round(std::clamp((height - (count - 1)) / count, 1.0, 6.0));
  const int lane_height = static_cast<int>(lane);
  return MiniMapLayout{width / end_of_project, lane_height, lane_height + 1};
}

Rect mini_map_clip(const MiniMapLayout& layout, std::int64_t row, double track_start,
                   double track_end) {
  return {track_start * layout.seconds_to_x, static_cast<double>(row * layout.lane_pitch),
          std::max(1.0, (track_end - track_start) * layout.seconds_to_x),
          static_cast<double>(layout.lane_height)};
}

// The edge starts at x + width, so it covers the pixel just after the clip and not the clip's own
// last one. A one-pixel clip therefore stays visible.
Rect mini_map_clip_edge(const Rect& clip) {
  return {clip.x + clip.width, clip.y, 1, clip.height};
}

double clamp_zoom_level(double level) {
  static const double max_level = std::log2(max_pixels_per_second) + 2;
  // NaN needs its own branch because std::clamp would pass it through. zoom_level calls back into
  // this function, but with the level of a valid default, so the recursion ends after one step.
  if (std::isnan(level)) {
    return zoom_level(default_pixels_per_second);
  }
  return std::clamp(level, 0.0, max_level);
}

double zoom_level(double pixels_per_second) {
  if (!(pixels_per_second > 0)) {
    return 0;
  }
  return clamp_zoom_level(std::log2(pixels_per_second) + 2);
}

double pixels_per_second_at_zoom_level(double level) {
  // Converting through log2 and exp2 can round slightly past a limit, so the scale is clamped
  // again after the level.
  return std::clamp(std::exp2(clamp_zoom_level(level) - 2), min_pixels_per_second,
                    max_pixels_per_second);
}

double wheel_zoom_delta(double angle_delta_y) {
  // A full notch is 120 units: 120 gives 0.1 and a fine step of 30 gives 0.025.
  return finite(angle_delta_y) ? 0.1 * angle_delta_y / 120 : 0;
}

double clamp_content_x(double x, double content_width, double view_width) {
  // Content narrower than the view leaves nowhere to scroll, so the furthest position is then 0.
  const double furthest =
      finite(content_width - view_width) ? std::max(0.0, content_width - view_width) : 0;
  // Positive infinity means as far as possible; negative infinity and NaN go to the start.
  if (!finite(x)) {
    return x > 0 ? furthest : 0;
  }
  // Rounding comes before the clamp so that it cannot push the result past the furthest position.
  return std::clamp(std::round(x), 0.0, furthest);
}

double anchored_zoom_content_x(double old_content_x, double anchor, double old_pps, double new_pps,
                               double end_of_project, double view_width) {
  // The anchor's content pixel moves by anchor * (new_pps - old_pps), and the view moves with it.
  // For an anchor at 10 s, zooming from 24 to 48 takes content x from 100 to 340, and the anchor
  // stays 140 pixels from the view's left edge. Near either end of the content the clamp takes
  // precedence over the anchor.
  return clamp_content_x(old_content_x + (anchor * new_pps - anchor * old_pps),
                         new_pps * end_of_project, view_width);
}

double centred_content_x(double playhead, double pixels_per_second, double end_of_project,
                         double view_width) {
  return clamp_content_x(playhead * pixels_per_second - view_width / 2,
                         pixels_per_second * end_of_project, view_width);
}

// The tests run from the outside in, and their order matters. For a view of 0 to 10 s, a playhead
// at 12 gives a start of 2, at 3 leaves the view alone, at 7 gives 0.035, and at 5.05 gives 0.05.
std::optional<double> follow_playhead_view_start(double playhead, double visible_start,
                                                 double visible_end) {
  const double width = visible_end - visible_start;
  if (!(width > 0) || !finite(width) || !finite(playhead)) {
    return std::nullopt;
  }
  const double middle = visible_start + width / 2;
  // Jumps past either edge show the playhead at the nearer edge.
  if (playhead > visible_end + 0.1) {
    return playhead - width;
  }
  if (playhead < visible_start) {
    return playhead;
  }
  if (playhead < middle) {
    return std::nullopt;
  }
  // Small steps while playing keep the playhead near the middle without jumping the view.
  if (playhead > middle + 0.1) {
    // The start moves by a fixed 0.035 s per call, so the view catches up over repeated calls. A
    // playhead up to 0.1 s beyond the right edge also takes this path.
    return visible_start + 0.035;
  }
  // Here the playhead is at most 0.1 s past the middle, close enough to centre exactly.
  return playhead - width / 2;
}

ClipSpan clip_span(double track_start, double track_end, double pixels_per_second) {
  if (!std::isfinite(pixels_per_second) || !(pixels_per_second > 0)) {
    return {};
  }
  const double x = track_start * pixels_per_second;
  // At 24 pixels per second a clip from 10 to 10.05 s starts at 240 and would be 1.2 pixels wide,
  // so it gets 2.
  return {x, std::max(min_clip_width, track_end * pixels_per_second - x)};
}

SourceRange visible_source_region(double source_start, double source_end, double source_duration,
                                  double track_start, double visible_start, double visible_end) {
  // Adding this offset to a source time gives its timeline time; subtracting it goes back. Source
  // 2 to 8 placed at 10 has offset 8, so a view of 12 to 15 shows source 4 to 7.
  const double offset = track_start - source_start;
  const double start = std::max({source_start, 0.0, visible_start - offset});
  const double end = std::min({source_end, source_duration, visible_end - offset});
  // A clip outside the view shows nothing rather than a reversed range.
  return {start, std::max(start, end)};
}

bool is_under_marquee(std::int64_t row, double track_start, double track_end,
                      std::int64_t start_row, std::int64_t end_row, double start_time,
                      double end_time) {
  // A marquee may be dragged in any direction, so rows and times are put in order first.
  const auto [first_row, last_row] = std::minmax(start_row, end_row);
  const auto [from, to] = std::minmax(start_time, end_time);
  // Rows are compared inclusively but times strictly: a clip that ends exactly where the marquee
  // begins is not touched.
  return row >= first_row && row <= last_row && track_start < to && track_end > from;
}

bool is_clip_highlighted(bool selected, int preview_style) {
  switch (preview_style) {
    case 1:  // Mono
    case 2:  // Union
      return true;
    case 3:  // Toggle
      return !selected;
    default:
      return selected;
  }
}

bool is_past_drag_start(double dx, double dy) {
  // The axes are tested separately, not as a diagonal distance: (3, 0) starts a drag, (2, 2) does
  // not.
  return std::max(std::abs(dx), std::abs(dy)) >= drag_start_distance;
}

double drag_time_offset(double offset_at_start, double pixels, double pixels_per_second) {
  if (!std::isfinite(pixels) || !std::isfinite(pixels_per_second) || !(pixels_per_second > 0)) {
    return offset_at_start;
  }
  // At 24 pixels per second, 36.7 pixels count as 36 and add 1.5 s. Flooring goes towards the
  // left, so -0.5 counts as -1.
  return offset_at_start + std::floor(pixels) / pixels_per_second;
}

std::int64_t drag_track_offset(std::int64_t current_offset, double pointer_y, double clip_height,
                               double row_height) {
  // Measuring from the clip's current row gives the drag some hysteresis. With rows of 150 and a
  // clip 140 high, the pointer must pass 146 to move down a track, but must return above 144 to
  // move back. One call changes the offset by at most one track.
  const double top = static_cast<double>(current_offset) * row_height;
  if (pointer_y > top + clip_height + track_change_threshold) {
    return current_offset + 1;
  }
  if (pointer_y < top - track_change_threshold) {
    return current_offset - 1;
  }
  return current_offset;
}

bool is_strictly_inside(double time, double start, double end) {
  return time > start && time < end;
}

bool keeps_trimmed_length(double start, double end) {
  // Far below one sample, far above the rounding of sums of a few seconds.
  constexpr double rounding = 1e-9;
  return end - start >= min_trimmed_length - rounding;
}

double wheel_scroll_delta(double pixel_delta, double angle_delta) {
  // The pixel delta takes precedence when present; otherwise a notch of 120 scrolls by 30 pixels.
  const double delta = pixel_delta != 0 ? pixel_delta : angle_delta / 4;
  return finite(delta) ? -delta : 0;
}

double pinch_zoom_delta(double scale_change) {
  return finite(scale_change) ? 4 * scale_change : 0;
}

double mini_map_time(double x, double width, double end_of_project) {
  if (!(width > 0) || !finite(width) || !finite(x) || !finite(end_of_project)) {
    return 0;
  }
  return end_of_project * std::clamp(x, 0.0, width) / width;
}

namespace {

int row_at(double y) {
  // Flooring, unlike a plain cast, puts y = -10 in row -1 instead of row 0.
  return finite(y) ? static_cast<int>(std::floor(y / track_row_height)) : 0;
}

double time_at(double x, double pixels_per_second) {
  if (!(pixels_per_second > 0) || !finite(x)) {
    return 0;
  }
  return std::max(0.0, x / pixels_per_second);
}

}  // namespace

TrackSpan marquee_span(Point press, Point current, double pixels_per_second) {
  return {row_at(std::min(press.y, current.y)), row_at(std::max(press.y, current.y)),
          time_at(std::min(press.x, current.x), pixels_per_second),
          time_at(std::max(press.x, current.x), pixels_per_second)};
}

Rect region_rect(Point anchor, Point current, double pixels_per_second, double content_width,
                 double content_height) {
  const double width = finite(content_width) ? std::max(0.0, content_width) : 0;
  const double height = finite(content_height) ? std::max(0.0, content_height) : 0;
  const auto x_of = [&](double seconds) {
    const double x = seconds * pixels_per_second;
    return finite(x) ? std::clamp(x, 0.0, width) : 0.0;
  };
  // The function pointer parameter picks the double overload of std::floor or std::ceil. A
  // non-finite edge collapses to 0.
  const auto snapped = [&](double y, double (*round)(double)) {
    const double row_y = round(y / track_row_height) * track_row_height;
    return finite(row_y) ? std::clamp(row_y, 0.0, height) : 0.0;
  };
  const double left = x_of(std::min(anchor.x, current.x));
  const double right = x_of(std::max(anchor.x, current.x));
  // The top is floored and the bottom raised, so every track touched is covered whole: y from 160
  // to 310 becomes 150 to 450. If both points lie on the same row boundary the height is 0, which
  // is_usable_region rejects.
  const double top = snapped(std::min(anchor.y, current.y), std::floor);
  const double bottom = snapped(std::max(anchor.y, current.y), std::ceil);
  return {left, top, right - left, std::max(0.0, bottom - top)};
}

bool is_usable_region(const Rect& region) {
  return region.width >= 1 && region.height > 0;
}

// A snapped region's bottom lies on a row boundary, so row_at yields the row after the last: 150
// to 450 gives first_row 1 and end_row 3, covering rows 1 and 2.
TrackSpan region_span(const Rect& region, double pixels_per_second) {
  return {row_at(region.y), row_at(region.y + region.height), time_at(region.x, pixels_per_second),
          time_at(region.x + region.width, pixels_per_second)};
}

std::optional<int> drop_row(double y, int track_count) {
  if (!finite(y) || y < 0) {
    return std::nullopt;
  }
  const int row = row_at(y);
  if (row >= track_count) {
    return std::nullopt;
  }
  return row;
}

double clamp_trim_start(double new_source_start, double source_end) {
  const double latest = source_end - min_trimmed_length;
  // When the source is no longer than the shortest length there is no valid range, and std::clamp
  // requires its lower bound not to exceed its upper one.
  if (std::isnan(new_source_start) || !(latest > 0)) {
    return 0;
  }
  return std::clamp(new_source_start, 0.0, latest);
}

double clamp_trim_end(double new_source_end, double source_start, double source_duration) {
  const double earliest = source_start + min_trimmed_length;
  // Without room for the shortest length the end falls back to the full duration, which also keeps
  // the bounds of std::clamp in order.
  if (std::isnan(new_source_end) || !(source_duration > earliest)) {
    return source_duration;
  }
  return std::clamp(new_source_end, earliest, source_duration);
}

double clamp_fade_duration(double seconds) {
  // NaN fails the comparison and so becomes 0 as well.
  return seconds > 0 ? seconds : 0;
}

double trim_start_offset(double seconds, double source_start, double source_end,
                         double track_start) {
  if (!std::isfinite(seconds)) {
    return 0;
  }
  // The drag is clamped as a source position and turned back into an offset, then limited by the
  // room on the timeline. For source 2 to 8 on the track at 1, a drag of -5 is first cut to -2 and
  // then to -1. A negative track_start counts as 0, so it never forces the clip to the right.
  const double offset = clamp_trim_start(source_start + seconds, source_end) - source_start;
  return std::max(offset, -std::max(track_start, 0.0));
}

double trim_end_offset(double seconds, double source_start, double source_end,
                       double source_duration) {
  if (!std::isfinite(seconds)) {
    return 0;
  }
  // For source 2 to 8 in 9 s of audio, a drag of 3 gives 1 and a drag of -10 gives -5.9995.
  return clamp_trim_end(source_end + seconds, source_start, source_duration) - source_end;
}

double dragged_fade_duration(double fade_at_start, double seconds) {
  if (!std::isfinite(seconds)) {
    // A non-finite drag leaves the fade as it was, though still never negative.
    return clamp_fade_duration(fade_at_start);
  }
  return clamp_fade_duration(fade_at_start + seconds);
}

}  // namespace vorrand::vexal::timeline

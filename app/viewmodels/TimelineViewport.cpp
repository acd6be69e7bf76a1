/*
 * Keeps the zoom, the horizontal scroll, the view's width and the content's end as stored numbers
 * and derives the content width, the visible range and the project's end from them whenever they
 * are asked for. Changes to those four go through Apply, which compares the state before and after
 * and emits signals for what differs. Zoom gestures reach it through ZoomTo, scroll gestures
 * mostly through scrollTo. Follow mode, the pinch's last scale and the knob's grab offset are
 * separate state that the gestures carry from one call to the next. The transport's callbacks may
 * be empty, so they are tested before they are called.
 */
#include "viewmodels/TimelineViewport.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "timeline/TimelineMath.h"

namespace vorrand::vexal {

namespace {

// Room after the last clip to drop or record into.
constexpr double room_after_content = 5.0;

}  // namespace

TimelineViewport::TimelineViewport(QObject* parent)
    : QObject(parent), pixels_per_second_(timeline::default_pixels_per_second) {}

void TimelineViewport::SetTransport(Transport transport) {
  transport_ = std::move(transport);
}

// Nothing here is cached, so a change running inside Apply already gets values that match the
// members it has just set. The zoom lambdas depend on this when they call GetEndOfProject.
TimelineViewport::Derived TimelineViewport::Derive() const {
  Derived derived;
  const double view_seconds = view_width_ / pixels_per_second_;
  // At 100 pixels per second a 1000 pixel view spans 10 s. Content ending at 20 s gives a project
  // end of 25 s and a content width of 2500 pixels; content ending at 3 s stays at 10 s. An empty
  // project is as long as the view, so even a view shorter than the added room has nothing to
  // scroll.
  derived.end_of_project =
      content_end_ == 0 ? view_seconds : std::max(view_seconds, content_end_ + room_after_content);
  derived.content_width = pixels_per_second_ * derived.end_of_project;
  derived.visible_start = content_x_ / pixels_per_second_;
  derived.visible_end = derived.visible_start + view_seconds;
  return derived;
}

double TimelineViewport::GetZoomLevel() const {
  return timeline::zoom_level(pixels_per_second_);
}

double TimelineViewport::GetContentWidth() const {
  return Derive().content_width;
}

double TimelineViewport::GetVisibleStart() const {
  return Derive().visible_start;
}

double TimelineViewport::GetVisibleEnd() const {
  return Derive().visible_end;
}

double TimelineViewport::GetEndOfProject() const {
  return Derive().end_of_project;
}

template <typename Change>
void TimelineViewport::Apply(Change change) {
  // These copies must be taken before the change runs, since the signals below are decided by
  // comparing against them.
  const double pixels_per_second = pixels_per_second_;
  const double view_width = view_width_;
  const double content_x = content_x_;
  const Derived before = Derive();
  change();
  Derived after = Derive();
  const bool resized = after.content_width != before.content_width || view_width_ != view_width;
  // With 2500 pixels of content in a 1000 pixel view the largest content x is 1500; if the content
  // shrinks to 1200 pixels, that becomes 200. The inner max keeps the upper bound from falling
  // below 0, which std::clamp does not allow. A plain scroll changes no size and skips this, so
  // scrolling code limits its own content x.
  if (resized) {
    // As the tracks view does when its content or itself changes size, unrounded.
    content_x_ = std::clamp(content_x_, 0.0, std::max(0.0, after.content_width - view_width_));
    // The clamp may have moved the content x, and with it the visible range that is compared
    // below.
    after = Derive();
  }
  // Signals start only once the members are final, so a slot that reads several properties sees
  // them agree.
  if (pixels_per_second_ != pixels_per_second) {
    emit pixelsPerSecondChanged();
  }
  if (view_width_ != view_width) {
    emit viewWidthChanged();
  }
  if (after.end_of_project != before.end_of_project) {
    emit endOfProjectChanged();
  }
  // The new content x first: it lies within the new content width, so the tracks view keeps it.
  if (content_x_ != content_x) {
    emit contentXChanged();
  }
  if (after.content_width != before.content_width) {
    emit contentWidthChanged();
  }
  // The range also moves without a scroll, because its end depends on the zoom and the view's
  // width.
  if (after.visible_start != before.visible_start || after.visible_end != before.visible_end) {
    emit visibleRangeChanged();
  }
}

void TimelineViewport::SetPixelsPerSecond(double pixels_per_second) {
  // NaN passes through std::clamp unchanged and would then spread to every derived value.
  if (std::isnan(pixels_per_second)) {
    return;
  }
  Apply([&] {
    pixels_per_second_ = std::clamp(pixels_per_second, timeline::min_pixels_per_second,
                                    timeline::max_pixels_per_second);
  });
}

void TimelineViewport::SetViewWidth(double width) {
  Apply([&] { view_width_ = std::max(0.0, width); });
}

void TimelineViewport::SetContentEnd(double seconds) {
  Apply([&] { content_end_ = seconds; });
}

template <typename Place>
void TimelineViewport::ZoomTo(double pixels_per_second, Place place) {
  // Apply changes the zoom before `place` runs, so the old values are saved here for anchoring.
  const double old_content_x = content_x_;
  const double old_pixels_per_second = pixels_per_second_;
  Apply([&] {
    // Zooms have always been kept in single precision.
    pixels_per_second_ =
        std::clamp(static_cast<double>(static_cast<float>(pixels_per_second)),
                   timeline::min_pixels_per_second, timeline::max_pixels_per_second);
    // This has to follow the new zoom: the `place` lambdas read pixels_per_second_ and
    // GetEndOfProject() and expect both at the new scale.
    content_x_ = place(old_content_x, old_pixels_per_second);
  });
}

void TimelineViewport::zoomBy(double level_delta, double anchor) {
  const double level = timeline::clamp_zoom_level(GetZoomLevel() + level_delta);
  ZoomTo(timeline::pixels_per_second_at_zoom_level(level), [&](double old_content_x,
                                                               double old_pixels_per_second) {
    return timeline::anchored_zoom_content_x(old_content_x, anchor, old_pixels_per_second,
                                             pixels_per_second_, GetEndOfProject(), view_width_);
  });
}

void TimelineViewport::zoomAroundPlayhead(double level_delta) {
  const double level = timeline::clamp_zoom_level(GetZoomLevel() + level_delta);
  ZoomTo(timeline::pixels_per_second_at_zoom_level(level), [&](double, double) {
    return timeline::centred_content_x(Playhead(), pixels_per_second_, GetEndOfProject(),
                                       view_width_);
  });
}

void TimelineViewport::resetZoom() {
  ZoomTo(timeline::default_pixels_per_second, [&](double, double) {
    return timeline::centred_content_x(Playhead(), pixels_per_second_, GetEndOfProject(),
                                       view_width_);
  });
}

void TimelineViewport::zoomByWheel(double angle_delta_y, double pointer_x) {
  // The pointer's position becomes a time at the zoom still in force: content x 500 at 100 pixels
  // per second anchors 5 s.
  zoomBy(timeline::wheel_zoom_delta(angle_delta_y), pointer_x / pixels_per_second_);
}

void TimelineViewport::resetPinch() {
  last_pinch_scale_ = 1;
}

void TimelineViewport::pinchTo(double scale, double pointer_x) {
  // The scale is cumulative over a pinch, so only its growth since the last call counts: 1, 1.2,
  // 1.5 gives steps of 0.2 and 0.3. Without resetPinch in between, the next pinch would begin with
  // a jump back from 1.5.
  const double delta = timeline::pinch_zoom_delta(scale - last_pinch_scale_);
  last_pinch_scale_ = scale;
  zoomBy(delta, pointer_x / pixels_per_second_);
}

void TimelineViewport::scrollTo(double x) {
  Apply([&] { content_x_ = timeline::clamp_content_x(x, GetContentWidth(), view_width_); });
}

void TimelineViewport::scrollBy(double pixels) {
  scrollTo(content_x_ + pixels);
}

void TimelineViewport::centreOn(double time) {
  Apply([&] {
    content_x_ =
        timeline::centred_content_x(time, pixels_per_second_, GetEndOfProject(), view_width_);
  });
}

double TimelineViewport::scrollByWheel(QPointF pixel_delta, QPointF angle_delta, int modifiers) {
  const double dx = timeline::wheel_scroll_delta(pixel_delta.x(), angle_delta.x());
  const double dy = timeline::wheel_scroll_delta(pixel_delta.y(), angle_delta.y());
  if ((modifiers & Qt::ShiftModifier) != 0) {
    // With Shift the vertical turn wins and any horizontal part is dropped; the horizontal part is
    // used when there is no vertical one.
    if (dy == 0) {
      StopFollowingByHand();
    }
    scrollBy(dy != 0 ? dy : dx);
    return 0;
  }
  // Follow mode ends here even for a purely vertical wheel, where dx is 0.
  StopFollowingByHand();
  scrollBy(dx);
  return dy;
}

void TimelineViewport::centreOnMiniMap(double x, double width) {
  const double time = timeline::mini_map_time(x, width, GetEndOfProject());
  StopFollowingByHand();
  centreOn(time);
}

void TimelineViewport::seekToStart() {
  if (transport_.is_recording && transport_.is_recording()) {
    return;
  }
  if (transport_.seek) {
    transport_.seek(0);
  }
  scrollTo(0);
}

void TimelineViewport::seekToEnd() {
  if (transport_.is_recording && transport_.is_recording()) {
    return;
  }
  // The last whole pixel of the content.
  if (transport_.seek) {
    // With 2500 pixels at 100 pixels per second this seeks to 24.99 s.
    transport_.seek((GetContentWidth() - 1) / pixels_per_second_);
  }
  // Aims past the last valid position and leaves it to scrollTo to limit it.
  scrollTo(GetContentWidth());
}

void TimelineViewport::pressPlayheadKnob(double pointer_x) {
  // Remembers how far the pointer is from the knob so that the knob doesn't jump to it. A playhead
  // at 4 s, 100 pixels per second and content x 150 puts the knob at view x 250; a press at 247
  // stores 3.
  knob_grab_offset_ = std::round(Playhead() * pixels_per_second_) - content_x_ - pointer_x;
}

void TimelineViewport::dragPlayheadKnob(double pointer_x, double maximum_x) {
  if ((transport_.is_recording && transport_.is_recording()) || !transport_.seek) {
    return;
  }
  const double view_x = std::clamp(pointer_x + knob_grab_offset_, 0.0, std::max(0.0, maximum_x));
  // Continuing that press, a drag to 300 gives view x 303 and seeks to 4.53 s. The content x is
  // read afresh, so scrolling during the drag is accounted for.
  transport_.seek((view_x + content_x_) / pixels_per_second_);
}

void TimelineViewport::toggleFollowingPlayhead() {
  follows_playhead_ = !follows_playhead_;
  emit followsPlayheadChanged();
}

void TimelineViewport::FollowPlayhead() {
  if (!follows_playhead_) {
    return;
  }
  const Derived view = Derive();
  const std::optional<double> start =
      timeline::follow_playhead_view_start(Playhead(), view.visible_start, view.visible_end);
  if (start) {
    // The start is in seconds and is converted to pixels. No start means the view stays put. Going
    // through scrollTo leaves follow mode on.
    scrollTo(*start * pixels_per_second_);
  }
}

double TimelineViewport::Playhead() const {
  return transport_.playhead ? transport_.playhead() : 0;
}

bool TimelineViewport::IsTransportRunning() const {
  return transport_.is_running && transport_.is_running();
}

void TimelineViewport::StopFollowingByHand() {
  if (follows_playhead_ && IsTransportRunning()) {
    follows_playhead_ = false;
    emit followsPlayheadChanged();
  }
}

}  // namespace vorrand::vexal

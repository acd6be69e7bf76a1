/*
 * Turns pointer gestures on the timeline into either a marquee that selects clips or a region of
 * time and tracks for the edit commands. The press decides which one, drags extend it from its
 * fixed starting point, and the release applies the selection or leaves the region standing. A
 * region keeps its horizontal edges in seconds and its vertical ones in pixels, so each use
 * converts with the current scale. The commands take the region through TakeRegion, which also
 * dismisses it.
 */
#include "viewmodels/TimelineSelection.h"

#include "timeline/TimelineMath.h"

namespace vorrand::vexal {

namespace tl = timeline;

TimelineSelection::TimelineSelection(ProjectSession& session, const TimelineViewport& viewport,
                                     QObject* parent)
    : QObject(parent), session_(session), viewport_(viewport) {}

void TimelineSelection::press(double x, double y, int modifiers) {
  // Alt takes precedence over Control and Shift. At 100 pixels per second, a press at x = 300
  // anchors the region at 3 s, and a change of zoom during the drag keeps it there.
  if ((modifiers & Qt::AltModifier) != 0) {
    const double time = x / PixelsPerSecond();
    SetRegion({.visible = true, .dragging = true, .anchor_time = time, .anchor_y = y});
    // Sets the edges before regionStarted, so its listeners find a complete region.
    ExtendRegion(x, y);
    emit regionStarted();
    return;
  }
  dismissRegion();
  marquee_press_ = {x, y};
  // Control wins when Shift is held too. A style other than Empty also marks the marquee as in
  // progress, which drag and release test.
  marquee_style_ = (modifiers & Qt::ControlModifier) != 0 ? SelectionStyle::Toggle
                   : (modifiers & Qt::ShiftModifier) != 0 ? SelectionStyle::Union
                                                          : SelectionStyle::Mono;
  ExtendMarquee(x, y);
}

void TimelineSelection::drag(double x, double y) {
  if (region_.dragging) {
    ExtendRegion(x, y);
  } else if (marquee_style_ != SelectionStyle::Empty) {
    ExtendMarquee(x, y);
  }
}

void TimelineSelection::ExtendMarquee(double x, double y) {
  // Normalized because a drag up or to the left would otherwise give a negative width or height.
  marquee_rect_ = QRectF(marquee_press_, QPointF(x, y)).normalized();
  emit marqueeChanged();
  const tl::TrackSpan span =
      tl::marquee_span({marquee_press_.x(), marquee_press_.y()}, {x, y}, PixelsPerSecond());
  emit marqueePreview(span.first_row, span.end_row, span.from, span.to, marquee_style_);
}

void TimelineSelection::ExtendRegion(double x, double y) {
  const tl::Rect rect =
      tl::region_rect({region_.anchor_time, region_.anchor_y}, {x / PixelsPerSecond(), y},
                      PixelsPerSecond(), content_width_, content_height_);
  // Starting from a copy keeps the anchor and the flags; only the edges are computed anew from the
  // anchor and the pointer.
  Region region = region_;
  region.from = rect.x / PixelsPerSecond();
  region.to = (rect.x + rect.width) / PixelsPerSecond();
  region.top = rect.y;
  region.height = rect.height;
  SetRegion(region);
}

void TimelineSelection::release() {
  if (region_.dragging) {
    const double pixels_per_second = PixelsPerSecond();
    // A region without width or tracks covers nothing: it goes rather than staying for the menus.
    if (!tl::is_usable_region({region_.from * pixels_per_second, region_.top,
                               (region_.to - region_.from) * pixels_per_second, region_.height})) {
      dismissRegion();
      return;
    }
    Region region = region_;
    region.dragging = false;
    // TakeRegion requires this flag, so a region still being dragged can't be edited.
    region.shown = true;
    SetRegion(region);
    return;
  }
  if (marquee_style_ == SelectionStyle::Empty) {
    return;
  }
  // The release carries no position, so the rectangle of the last press or drag decides the
  // selection.
  const tl::TrackSpan span =
      tl::marquee_span({marquee_rect_.left(), marquee_rect_.top()},
                       {marquee_rect_.right(), marquee_rect_.bottom()}, PixelsPerSecond());
  session_.Apply(edit::SelectClips{span.first_row, span.end_row, span.from, span.to,
                                   static_cast<std::uint64_t>(marquee_style_)});
  // Cleared only after the edit has used the style. The preview with Empty then tells listeners
  // that the gesture is over.
  marquee_style_ = SelectionStyle::Empty;
  emit marqueeChanged();
  emit marqueePreview(span.first_row, span.end_row, span.from, span.to, SelectionStyle::Empty);
}

void TimelineSelection::dismissRegion() {
  if (region_.visible) {
    // Emitted while the region still has its values, so a directly connected listener can read
    // them for the last time.
    emit regionEnding();
    SetRegion({});
  }
}

void TimelineSelection::SetRegion(const Region& region) {
  region_ = region;
  emit regionChanged();
}

// Gives the region out once: a second command finds nothing until another is drawn. While
// recording it returns nothing and leaves the region standing.
std::optional<tl::TrackSpan> TimelineSelection::TakeRegion() {
  if (!region_.shown || session_.IsRecording()) {
    return std::nullopt;
  }
  const double pixels_per_second = PixelsPerSecond();
  const tl::TrackSpan span =
      tl::region_span({region_.from * pixels_per_second, region_.top,
                       (region_.to - region_.from) * pixels_per_second, region_.height},
                      pixels_per_second);
  // Must follow the computation of the span, because it resets the edges the span is made from.
  dismissRegion();
  return span;
}

template <typename RegionEdit>
void TimelineSelection::ApplyToRegion() {
  const auto span = TakeRegion();
  // A negative row would become a huge number in the unsigned casts. Such a region is not edited,
  // though it has already been dismissed.
  if (span && span->first_row >= 0 && span->end_row >= 0) {
    session_.Apply(RegionEdit{static_cast<std::uint64_t>(span->first_row),
                              static_cast<std::uint64_t>(span->end_row), span->from, span->to});
  }
}

void TimelineSelection::copyRegion() {
  ApplyToRegion<edit::CopyRegion>();
}

void TimelineSelection::cutRegion() {
  ApplyToRegion<edit::CutRegion>();
}

void TimelineSelection::deleteRegion() {
  ApplyToRegion<edit::DeleteRegion>();
}

void TimelineSelection::deleteAndCloseGap() {
  // Every track loses the region's time, whichever tracks it covers.
  if (const auto span = TakeRegion()) {
    // Needs no check of the rows, since only the times are passed on.
    session_.Apply(edit::DeleteAndCloseGap{span->from, span->to});
  }
}

}  // namespace vorrand::vexal

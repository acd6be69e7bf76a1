#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QRectF>

#include <optional>

#include "session/ProjectSession.h"
#include "timeline/TimelineMath.h"
#include "viewmodels/SelectionStyle.h"
#include "viewmodels/TimelineViewport.h"

namespace vorrand::vexal {

// The two selections a press-drag on the timeline's background makes, in content coordinates:
// the marquee, which selects the clips it touches when released, and (with Alt) the region, a time
// range over whole tracks that stays after the release so that Copy, Cut and Delete act on it. The
// tracks area forwards the background's pointer events and draws both from the properties; where
// the keyboard focus goes, which ends a region, stays with the area. The project view model owns it
// ("Project.selection"). UI thread only.
class TimelineSelection : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The project view model owns the timeline's selections.")
  // clang-format off
  Q_PROPERTY(double contentWidth MEMBER content_width_ NOTIFY contentSizeChanged)
  Q_PROPERTY(double contentHeight MEMBER content_height_ NOTIFY contentSizeChanged)
  Q_PROPERTY(QRectF marqueeRect READ GetMarqueeRect NOTIFY marqueeChanged)
  Q_PROPERTY(bool marqueeVisible READ IsMarqueeVisible NOTIFY marqueeChanged)
  Q_PROPERTY(bool regionVisible READ IsRegionVisible NOTIFY regionChanged)
  Q_PROPERTY(bool regionShown READ IsRegionShown NOTIFY regionChanged)
  Q_PROPERTY(double regionFrom READ GetRegionFrom NOTIFY regionChanged)
  Q_PROPERTY(double regionTo READ GetRegionTo NOTIFY regionChanged)
  Q_PROPERTY(double regionTop READ GetRegionTop NOTIFY regionChanged)
  Q_PROPERTY(double regionHeight READ GetRegionHeight NOTIFY regionChanged)
  // clang-format on

 public:
  TimelineSelection(ProjectSession& session, const TimelineViewport& viewport,
                    QObject* parent = nullptr);

  QRectF GetMarqueeRect() const { return marquee_rect_; }
  bool IsMarqueeVisible() const { return marquee_style_ != SelectionStyle::Empty; }
  // Shown while dragged, and after the release when it covers something.
  bool IsRegionVisible() const { return region_.visible; }
  // Released and covering something: the Edit menu's commands act on it.
  bool IsRegionShown() const { return region_.shown; }
  double GetRegionFrom() const { return region_.from; }
  double GetRegionTo() const { return region_.to; }
  double GetRegionTop() const { return region_.top; }
  double GetRegionHeight() const { return region_.height; }

  // A left press at content point (x, y): Alt starts a region, otherwise a marquee whose style
  // Control (toggle) or Shift (add) choose. `modifiers` are Qt's keyboard modifiers.
  Q_INVOKABLE void press(double x, double y, int modifiers);
  Q_INVOKABLE void drag(double x, double y);
  Q_INVOKABLE void release();
  Q_INVOKABLE void dismissRegion();
  Q_INVOKABLE void copyRegion();
  Q_INVOKABLE void cutRegion();
  Q_INVOKABLE void deleteRegion();
  // Removes the region's time from every track and moves what follows, chapters too, left.
  Q_INVOKABLE void deleteAndCloseGap();

 signals:
  void contentSizeChanged();
  void marqueeChanged();
  // The marquee's rows and times while it is dragged, for the clips to preview the selection;
  // `style` Empty when it ends.
  void marqueePreview(int first_row, int last_row, double from, double to, int style);
  void regionChanged();
  // A press started a region: the area gives it the keyboard focus.
  void regionStarted();
  // The region is about to go: the area takes the keyboard focus back if the region had it.
  void regionEnding();

 private:
  struct Region {
    bool visible = false;
    bool shown = false;
    bool dragging = false;
    double anchor_time = 0;
    double anchor_y = 0;
    double from = 0;
    double to = 0;
    double top = 0;
    double height = 0;
  };

  double PixelsPerSecond() const { return viewport_.GetPixelsPerSecond(); }
  void ExtendMarquee(double x, double y);
  void ExtendRegion(double x, double y);
  void SetRegion(const Region& region);
  // The shown region's rows and times, ending it; none when no region is shown or recording.
  std::optional<timeline::TrackSpan> TakeRegion();
  template <typename RegionEdit>
  void ApplyToRegion();

  ProjectSession& session_;
  const TimelineViewport& viewport_;
  double content_width_ = 0;
  double content_height_ = 0;
  QPointF marquee_press_;
  QRectF marquee_rect_;
  SelectionStyle marquee_style_ = SelectionStyle::Empty;
  Region region_;
};

}  // namespace vorrand::vexal

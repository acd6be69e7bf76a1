#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>

#include <functional>

namespace vorrand::vexal {

// The tracks area's view of the timeline: the zoom, the horizontal scroll (the tracks view's
// content x), the view's width, the visible range, the end of the project the view scrolls within
// and whether the view follows the playhead. The tracks view, the ruler, the mini-map and the
// clips bind to it, and the area forwards its zoom, scroll and seek gestures to it; the arithmetic
// is TimelineMath's. The project view model owns it ("Project.viewport"). UI thread only.
class TimelineViewport : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The project view model owns the timeline viewport.")
  // clang-format off
  Q_PROPERTY(double pixelsPerSecond READ GetPixelsPerSecond NOTIFY pixelsPerSecondChanged)
  Q_PROPERTY(double viewWidth READ GetViewWidth WRITE SetViewWidth NOTIFY viewWidthChanged)
  Q_PROPERTY(double contentX READ GetContentX NOTIFY contentXChanged)
  Q_PROPERTY(double contentWidth READ GetContentWidth NOTIFY contentWidthChanged)
  Q_PROPERTY(double visibleStart READ GetVisibleStart NOTIFY visibleRangeChanged)
  Q_PROPERTY(double visibleEnd READ GetVisibleEnd NOTIFY visibleRangeChanged)
  Q_PROPERTY(double endOfProject READ GetEndOfProject NOTIFY endOfProjectChanged)
  Q_PROPERTY(bool followsPlayhead READ GetFollowsPlayhead NOTIFY followsPlayheadChanged)
  // clang-format on

 public:
  // What the viewport reads of the transport and asks of it; the project view model provides it.
  // Without it the playhead stays at the start and the transport never runs.
  struct Transport {
    std::function<double()> playhead;
    // Playing or recording: moving the view by hand then ends follow mode.
    std::function<bool()> is_running;
    // While recording, seeks neither move the playhead nor scroll.
    std::function<bool()> is_recording;
    std::function<void(double)> seek;
  };

  explicit TimelineViewport(QObject* parent = nullptr);

  void SetTransport(Transport transport);

  double GetPixelsPerSecond() const { return pixels_per_second_; }
  double GetZoomLevel() const;
  double GetViewWidth() const { return view_width_; }
  double GetContentX() const { return content_x_; }
  double GetContentWidth() const;
  double GetVisibleStart() const;
  double GetVisibleEnd() const;
  // The view's width in seconds, or 5 s past the content when that reaches further.
  double GetEndOfProject() const;
  bool GetFollowsPlayhead() const { return follows_playhead_; }

  // The project's zoom as it is kept (a reload, or a test's setting): the content x stays, within
  // the new content, as the tracks view keeps it.
  void SetPixelsPerSecond(double pixels_per_second);
  // The tracks view's width in pixels.
  void SetViewWidth(double width);
  // Where the project's last clip ends, in seconds; 0 for an empty project.
  void SetContentEnd(double seconds);

  // Zooms by `level_delta` (a zoom level is twice the pixels per second) keeping time `anchor`
  // where it is on the screen.
  Q_INVOKABLE void zoomBy(double level_delta, double anchor);
  // Zooms by `level_delta` with the playhead in the middle (the View menu's zooms).
  Q_INVOKABLE void zoomAroundPlayhead(double level_delta);
  // The default zoom, with the playhead in the middle.
  Q_INVOKABLE void resetZoom();
  // A Control+wheel turned by `angle_delta_y` (eighths of a degree) at content x `pointer_x`.
  Q_INVOKABLE void zoomByWheel(double angle_delta_y, double pointer_x);
  // A pinch's scale counts from 1 when it starts or ends; each change of its scale zooms around
  // content x `pointer_x`.
  Q_INVOKABLE void resetPinch();
  Q_INVOKABLE void pinchTo(double scale, double pointer_x);

  // Scrolls to content x `x`, in whole pixels within the content.
  Q_INVOKABLE void scrollTo(double x);
  Q_INVOKABLE void scrollBy(double pixels);
  // Scrolls `time` to the middle of the view, as far as the content allows.
  Q_INVOKABLE void centreOn(double time);
  // A wheel without Control over the tracks (`modifiers` a Qt.KeyboardModifiers): scrolls the
  // view along, Shift turning a vertical wheel sideways, and answers the vertical scroll left for
  // the tracks' rows (0 with Shift). Scrolling by hand while the transport runs ends follow mode,
  // except a Shift+wheel turned vertically.
  Q_INVOKABLE double scrollByWheel(QPointF pixel_delta, QPointF angle_delta, int modifiers);
  // A press or drag at `x` on a mini-map `width` wide: the time there goes to the middle of the
  // view, which ends follow mode while the transport runs.
  Q_INVOKABLE void centreOnMiniMap(double x, double width);

  // Seeks the playhead to the start or the end of the project and scrolls there; nothing while
  // recording.
  Q_INVOKABLE void seekToStart();
  Q_INVOKABLE void seekToEnd();

  // The playhead's knob pressed at view x `pointer_x`, then dragged: the playhead moves by the
  // pointer's travel, within view x 0..`maximum_x`; nothing while recording.
  Q_INVOKABLE void pressPlayheadKnob(double pointer_x);
  Q_INVOKABLE void dragPlayheadKnob(double pointer_x, double maximum_x);

  Q_INVOKABLE void toggleFollowingPlayhead();
  // After the playhead moved: in follow mode the view moves to keep it in sight.
  void FollowPlayhead();

 signals:
  void pixelsPerSecondChanged();
  void viewWidthChanged();
  void contentXChanged();
  void contentWidthChanged();
  void visibleRangeChanged();
  void endOfProjectChanged();
  void followsPlayheadChanged();

 private:
  struct Derived {
    double content_width = 0;
    double visible_start = 0;
    double visible_end = 0;
    double end_of_project = 0;
  };
  Derived Derive() const;
  // Runs `change`, keeps the content x within the content when the content or the view changed
  // size (the tracks view would), and announces what changed.
  template <typename Change>
  void Apply(Change change);
  // Zooms to `pixels_per_second` as zooms are kept (in single precision, within the zoom range),
  // then places the content x with `place(old content x, old pixels per second)`.
  template <typename Place>
  void ZoomTo(double pixels_per_second, Place place);
  void ZoomToLevel(double level, double anchor);
  double Playhead() const;
  bool IsTransportRunning() const;
  // Moving the view by hand while the transport runs ends follow mode.
  void StopFollowingByHand();

  Transport transport_;
  double pixels_per_second_;
  double view_width_ = 0;
  double content_x_ = 0;
  double content_end_ = 0;
  bool follows_playhead_ = false;
  double last_pinch_scale_ = 1;
  // The playhead's view x less the pointer's when the knob was pressed.
  double knob_grab_offset_ = 0;
};

}  // namespace vorrand::vexal

#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

namespace vorrand::vexal {

// A marquee's rows (inclusive) and times, as QML reads them.
struct QmlMarqueeSpan {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(int firstRow MEMBER first_row CONSTANT)
  Q_PROPERTY(int lastRow MEMBER last_row CONSTANT)
  Q_PROPERTY(double from MEMBER from CONSTANT)
  Q_PROPERTY(double to MEMBER to CONSTANT)

 public:
  int first_row = 0;
  int last_row = 0;
  double from = 0;
  double to = 0;
};

// A region's rows (the end row is the one after its last) and times, as QML reads them.
struct QmlRegionSpan {
  Q_GADGET
  QML_ANONYMOUS
  Q_PROPERTY(int firstRow MEMBER first_row CONSTANT)
  Q_PROPERTY(int endRow MEMBER end_row CONSTANT)
  Q_PROPERTY(double from MEMBER from CONSTANT)
  Q_PROPERTY(double to MEMBER to CONSTANT)

 public:
  int first_row = 0;
  int end_row = 0;
  double from = 0;
  double to = 0;
};

// File-name and platform helpers for QML (singleton "ViewContext"), and the timeline arithmetic
// of the tracks area's selections, drops and clip layout (its zoom and scroll are the
// TimelineViewport's, the clips' gestures the ClipViewModel's).
class QmlViewContext : public QObject {
  Q_OBJECT
  // The height of a track's row in the tracks area, which the selection arithmetic counts in.
  Q_PROPERTY(int trackRowHeight READ trackRowHeight CONSTANT)

 public:
  using QObject::QObject;

  int trackRowHeight() const;

  // Qt on X11 lays points out at 96 dpi; the layout's sizes were chosen at 72.
  Q_INVOKABLE double portableFontPointSize(double desiredPointSize) const;
  // The name a shortcut key is printed with on this platform.
  Q_INVOKABLE QString platformSpecificKeyName(const QString& key) const;
  Q_INVOKABLE QString getFileName(const QString& file_path) const;
  Q_INVOKABLE QString getFileName(const QUrl& file_url) const;
  Q_INVOKABLE QString getFileNameWithExtension(const QString& file_path) const;
  // Whether a drag carries exactly one file whose extension (lower case) is in the list.
  Q_INVOKABLE bool isSingleFileWithExtension(const QList<QUrl>& urls,
                                             const QStringList& extensions) const;
  // Whether a file chosen in a dialog exists already (saving there replaces it).
  Q_INVOKABLE bool fileExists(const QUrl& file_url) const;
  // The URL of a local path; "#", "?" and "%" in a name stay part of the path.
  Q_INVOKABLE QUrl urlOfLocalFile(const QString& file_path) const;
  // The user's music folder, where the file dialogs start.
  Q_INVOKABLE QUrl musicFolderUrl() const;
  // What recordings are written as at the device's rate, e.g. "WAV, 44.1 kHz, 16 bits per
  // sample"; without the rate while no device runs.
  Q_INVOKABLE QString recordingFormat(int samplesPerSecond) const;
  // The release notes of the release service, or empty when no service is set.
  Q_INVOKABLE QString releaseNotesUrl() const;
  // Where "Check for Updates" leads: the release notes, or the product's public release page.
  Q_INVOKABLE QString releasePageUrl() const;
  // The two community pages of the Help menu and the About window (index 0 or 1).
  Q_INVOKABLE QString communityPageTitle(int index) const;
  Q_INVOKABLE QString communityPageUrl(int index) const;
  // A device duration as the preferences show it: "5.8 ms"; 0 without a sample rate.
  Q_INVOKABLE QString durationText(int samples, int samplesPerSecond) const;

  // The header's time display, "HH:MM:SS.mmm", every field from the rounded milliseconds.
  Q_INVOKABLE QString formatTimeDisplay(double seconds) const;
  // Inverted wheel scroll along one axis: the pixel delta, else the angle delta / 4.
  Q_INVOKABLE double wheelScrollDelta(double pixelDelta, double angleDelta) const;
  // The rows and times a marquee from a press to the pointer covers.
  Q_INVOKABLE vorrand::vexal::QmlMarqueeSpan marqueeSpan(double pressX, double pressY, double x,
                                                         double y, double pixelsPerSecond) const;
  // The region from an anchor (seconds, content y) to the pointer, snapped to whole tracks.
  Q_INVOKABLE QRectF regionRect(double anchorTime, double anchorY, double time, double y,
                                double pixelsPerSecond, double contentWidth,
                                double contentHeight) const;
  Q_INVOKABLE bool isUsableRegion(const QRectF& region) const;
  // The rows and times a region covers.
  Q_INVOKABLE vorrand::vexal::QmlRegionSpan regionSpan(const QRectF& region,
                                                       double pixelsPerSecond) const;
  // The track row a drop at content height `y` lands on; -1 below the last track.
  Q_INVOKABLE int dropRow(double y, int trackCount) const;

  // A clip's x and width (at least 2) on its row, as {x, width}.
  Q_INVOKABLE QVariantMap clipSpan(double trackStart, double trackEnd,
                                   double pixelsPerSecond) const;
  // The part of a clip's source under the visible timeline, as {start, end}.
  Q_INVOKABLE QVariantMap visibleSourceRegion(double sourceStart, double sourceEnd,
                                              double sourceDuration, double trackStart,
                                              double visibleStart, double visibleEnd) const;
  Q_INVOKABLE bool isUnderMarquee(int row, double trackStart, double trackEnd, int startRow,
                                  int endRow, double startTime, double endTime) const;
  Q_INVOKABLE bool isClipHighlighted(bool selected, int previewStyle) const;
  // Whether `item` belongs to a menu: the menu bar or an open popup menu.
  Q_INVOKABLE bool isInMenu(QQuickItem* item) const;
  // Whether `item` is `other` or contains it; a null item contains nothing.
  Q_INVOKABLE bool contains(QQuickItem* item, QQuickItem* other) const;
  Q_INVOKABLE bool isStrictlyInside(double time, double start, double end) const;
};

}  // namespace vorrand::vexal

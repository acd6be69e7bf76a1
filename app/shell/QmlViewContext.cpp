/*
 * Answers QML's questions about file names, platform differences, web pages and the timeline. The
 * class holds no data and its methods are const, so calls need no order and share nothing. Most
 * timeline methods pack QML's loose numbers into timeline types, leave the arithmetic to the
 * timeline functions and unpack the result into a gadget, rectangle or map that QML can read.
 * Input without a sensible answer tends to yield a plain value such as an empty string, false or
 * -1 instead of an error.
 */
#include "shell/QmlViewContext.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>
#include <iterator>

#ifndef HALVORY_RELEASE_SERVICE_URL
#define HALVORY_RELEASE_SERVICE_URL ""
#endif

#include "support/AppLocations.h"
#include "timeline/TimelineMath.h"

namespace vorrand::vexal {

double QmlViewContext::portableFontPointSize(double desiredPointSize) const {
#if defined(Q_OS_MACOS)
  return desiredPointSize;
#else
  // 72 / 96 = 0.75: a desired 12 becomes 9 points, which at 96 dpi cover 12 pixels, as 12 points
  // do at 72.
  return desiredPointSize * 0.75;
#endif
}

QString QmlViewContext::platformSpecificKeyName(const QString& key) const {
#if defined(Q_OS_MACOS)
  if (key == QStringLiteral("Ctrl")) {
    return QStringLiteral("Cmd");
  }
#endif
  return key;
}

QString QmlViewContext::getFileName(const QString& file_path) const {
  // Cuts at the last dot only: "mix.v2.wav" reads "mix.v2".
  return QFileInfo(file_path).completeBaseName();
}

QString QmlViewContext::getFileName(const QUrl& file_url) const {
  // A URL that is no local file gives an empty path and therefore an empty name.
  return getFileName(file_url.toLocalFile());
}

QString QmlViewContext::getFileNameWithExtension(const QString& file_path) const {
  return QFileInfo(file_path).fileName();
}

bool QmlViewContext::isSingleFileWithExtension(const QList<QUrl>& urls,
                                               const QStringList& extensions) const {
  if (urls.size() != 1) {
    return false;
  }
  const QString name = urls.front().toString();
  // The text after the last dot is lower-cased before the lookup, so "Take.WAV" matches "wav";
  // entries of the list must be lower case and without the dot.
  const qsizetype dot = name.lastIndexOf('.');
  return dot >= 0 && extensions.contains(name.mid(dot + 1).toLower());
}

int QmlViewContext::trackRowHeight() const {
  return static_cast<int>(timeline::track_row_height);
}

bool QmlViewContext::fileExists(const QUrl& file_url) const {
  // A save dialog may return a bare absolute path, which isLocalFile() would refuse; without the
  // conversion an existing file would read as absent.
  const QUrl url = local_file_url(file_url);
  return url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
}

QUrl QmlViewContext::urlOfLocalFile(const QString& file_path) const {
  return QUrl::fromLocalFile(file_path);
}

QString QmlViewContext::recordingFormat(int samplesPerSecond) const {
  if (samplesPerSecond <= 0) {
    return QStringLiteral("WAV, 16 bits per sample");
  }
  // 44100 reads "44.1", 48000 "48".
  const QString kilohertz = QString::number(samplesPerSecond / 1000.0, 'g', 6);
  return QString("WAV, %1 kHz, 16 bits per sample").arg(kilohertz);
}

QUrl QmlViewContext::musicFolderUrl() const {
  return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
}

QString QmlViewContext::releaseNotesUrl() const {
  // Read again on each call, and it outranks the built-in value even when set to an empty text,
  // which then leaves no release notes address.
  const char* configured = std::getenv("HALVORY_RELEASE_SERVICE_URL");
  const QString base =
      QString::fromUtf8(configured != nullptr ? configured : HALVORY_RELEASE_SERVICE_URL);
  return base.isEmpty() ? QString() : base + "/releases";
}

namespace {

// Has no trailing slash because the paths appended to it start with one.
constexpr const char* website = "https://halvory.org";

struct CommunityPage {
  const char* title;
  const char* path;
};
// An entry's position is the index QML passes, so reordering changes which page a caller gets.
constexpr CommunityPage community_pages[] = {{"Community Forum", "/forum"},
                                             {"Report an Issue", "/issues"}};

bool is_community_page(int index) {
  // The cast keeps the comparison signed, as std::size is unsigned.
  return index >= 0 && index < static_cast<int>(std::size(community_pages));
}

}  // namespace

QString QmlViewContext::releasePageUrl() const {
  const QString notes = releaseNotesUrl();
  return notes.isEmpty() ? QString(website) + "/releases" : notes;
}

QString QmlViewContext::communityPageTitle(int index) const {
  return is_community_page(index) ? QString(community_pages[index].title) : QString();
}

QString QmlViewContext::communityPageUrl(int index) const {
  return is_community_page(index) ? QString(website) + community_pages[index].path : QString();
}

QString QmlViewContext::durationText(int samples, int samplesPerSecond) const {
  // Converted to double before dividing, since 256 / 44100 in integers is 0; here it gives 5.8 ms.
  const double milliseconds =
      samplesPerSecond > 0 ? static_cast<double>(samples) / samplesPerSecond * 1000 : 0;
  return QString::number(milliseconds, 'f', 1) + " ms";
}

QString QmlViewContext::formatTimeDisplay(double seconds) const {
  return QString::fromStdString(timeline::format_time_display(seconds));
}

double QmlViewContext::wheelScrollDelta(double pixelDelta, double angleDelta) const {
  return timeline::wheel_scroll_delta(pixelDelta, angleDelta);
}

QmlMarqueeSpan QmlViewContext::marqueeSpan(double pressX, double pressY, double x, double y,
                                           double pixelsPerSecond) const {
  const timeline::TrackSpan span =
      timeline::marquee_span({pressX, pressY}, {x, y}, pixelsPerSecond);
  // Filled by position, so the member order of QmlMarqueeSpan must stay first row, last row, from,
  // to.
  return {span.first_row, span.end_row, span.from, span.to};
}

QRectF QmlViewContext::regionRect(double anchorTime, double anchorY, double time, double y,
                                  double pixelsPerSecond, double contentWidth,
                                  double contentHeight) const {
  const timeline::Rect rect = timeline::region_rect({anchorTime, anchorY}, {time, y},
                                                    pixelsPerSecond, contentWidth, contentHeight);
  return {rect.x, rect.y, rect.width, rect.height};
}

bool QmlViewContext::isUsableRegion(const QRectF& region) const {
  return timeline::is_usable_region({region.x(), region.y(), region.width(), region.height()});
}

QmlRegionSpan QmlViewContext::regionSpan(const QRectF& region, double pixelsPerSecond) const {
  const timeline::TrackSpan span = timeline::region_span(
      {region.x(), region.y(), region.width(), region.height()}, pixelsPerSecond);
  return {span.first_row, span.end_row, span.from, span.to};
}

int QmlViewContext::dropRow(double y, int trackCount) const {
  // QML has no optional, so a missing row becomes -1; test for it before indexing with the result.
  return timeline::drop_row(y, trackCount).value_or(-1);
}

QVariantMap QmlViewContext::clipSpan(double trackStart, double trackEnd,
                                     double pixelsPerSecond) const {
  const timeline::ClipSpan span = timeline::clip_span(trackStart, trackEnd, pixelsPerSecond);
  // QML looks these keys up by name at run time; a renamed key reads as undefined there, with no
  // compile error.
  return {{"x", span.x}, {"width", span.width}};
}

QVariantMap QmlViewContext::visibleSourceRegion(double sourceStart, double sourceEnd,
                                                double sourceDuration, double trackStart,
                                                double visibleStart, double visibleEnd) const {
  const timeline::SourceRange range = timeline::visible_source_region(
      sourceStart, sourceEnd, sourceDuration, trackStart, visibleStart, visibleEnd);
  return {{"start", range.start}, {"end", range.end}};
}

bool QmlViewContext::isUnderMarquee(int row, double trackStart, double trackEnd, int startRow,
                                    int endRow, double startTime, double endTime) const {
  return timeline::is_under_marquee(row, trackStart, trackEnd, startRow, endRow, startTime,
                                    endTime);
}

bool QmlViewContext::isClipHighlighted(bool selected, int previewStyle) const {
  return timeline::is_clip_highlighted(selected, previewStyle);
}

bool QmlViewContext::isStrictlyInside(double time, double start, double end) const {
  return timeline::is_strictly_inside(time, start, end);
}

bool QmlViewContext::isInMenu(QQuickItem* item) const {
  // Popups live in the window's overlay; the menu bar sits in the window's header.
  for (; item != nullptr; item = item->parentItem()) {
    // Tested by class name, which needs no header of these Qt classes and also accepts their
    // subclasses. The walk starts at the item itself; a null item ends it at once with false.
    if (item->inherits("QQuickOverlay") || item->inherits("QQuickMenuBar")) {
      return true;
    }
  }
  return false;
}

bool QmlViewContext::contains(QQuickItem* item, QQuickItem* other) const {
  // isAncestorOf() is false for the item itself, hence the separate comparison; the null tests
  // come first because it is called through `item`.
  return item != nullptr && other != nullptr && (item == other || item->isAncestorOf(other));
}

}  // namespace vorrand::vexal

#include "viewmodels/MissingAudioViewModel.h"

#include <QFileInfo>
#include <QStringList>

#include "session/ClipWalk.h"
#include "session/OwnedText.h"
#include "support/AppLocations.h"

namespace vorrand::vexal {

namespace {

QString time_text(double seconds) {
  const auto millis = static_cast<long long>(seconds * 1000 + 0.5);
  return QString("%1:%2.%3")
      .arg(millis / 60000)
      .arg((millis / 1000) % 60, 2, 10, QChar('0'))
      .arg(millis % 1000, 3, 10, QChar('0'));
}

}  // namespace

void MissingAudioViewModel::Refresh() {
  QVariantList files;
  for (const std::string& path : session_.MissingAudio()) {
    const QString text = QString::fromStdString(path);
    files << QVariantMap{
        {"path", text}, {"name", QFileInfo(text).fileName()}, {"clips", ClipsOf(path)}};
  }
  if (files != files_) {
    files_ = files;
    emit filesChanged();
  }
}

QString MissingAudioViewModel::ClipsOf(const std::string& path) const {
  KeltoController& model = session_.model();
  QStringList places;
  for_each_clip(model, [&](std::uint64_t row, std::uint64_t, std::uint64_t clip) {
    if (owned_text(kelto_clip_get_source_audio_id(&model, clip), kelto_c_string_release) == path) {
      const KeltoAudioRegion placed = kelto_clip_get_track_region(&model, clip);
      // Tracks are told apart by their place: new ones share a name.
      places << QString("Track %1 at %2").arg(row + 1).arg(time_text(placed.from_sec));
    }
  });
  return places.join(", ");
}

void MissingAudioViewModel::locate(const QString& path, const QUrl& file) {
  session_.Relink(path.toStdString(), local_file_url(file).toLocalFile().toStdString());
}

void MissingAudioViewModel::searchFolder(const QUrl& folder) {
  const QString path = local_file_url(folder).toLocalFile();
  if (session_.SearchMissingAudio(path.toStdString()) == 0) {
    emit nothingFound(QString("None of the missing files is below \"%1\".").arg(path));
  }
}

}  // namespace vorrand::vexal

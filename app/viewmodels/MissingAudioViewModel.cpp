#include "viewmodels/MissingAudioViewModel.h"

#include <QFileInfo>
#include <QStringList>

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
  const std::uint64_t tracks = kelto_controller_get_number_of_tracks(&model);
  for (std::uint64_t row = 0; row < tracks; ++row) {
    const auto track =
        static_cast<std::uint64_t>(kelto_controller_get_track_id_at_index(&model, row));
    const std::uint64_t clips = kelto_controller_get_number_of_clips(&model, track);
    for (std::uint64_t i = 0; i < clips; ++i) {
      const auto clip =
          static_cast<std::uint64_t>(kelto_controller_get_clip_id_at_index(&model, track, i));
      if (owned_text(kelto_clip_get_source_audio_id(&model, clip), kelto_c_string_release) ==
          path) {
        const KeltoAudioRegion placed = kelto_clip_get_track_region(&model, clip);
        // Tracks are told apart by their place: new ones share a name.
        places << QString("Track %1 at %2").arg(row + 1).arg(time_text(placed.from_sec));
      }
    }
  }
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

/*
 * Carries the episode's details between the model's numbered fields and a map keyed by name for
 * QML. Reading goes straight to the model and nothing is cached here; writing gathers all fields
 * into one edit for the session. A change report from the project makes the bindings read the map
 * again. Describing an image is separate: it looks only at the file and leaves the project alone.
 */
#include "viewmodels/EpisodeDetailsViewModel.h"

#include <QImageReader>

#include <array>

#include "support/AppLocations.h"
#include "support/OwningCString.h"
#include "viewmodels/ProjectViewModel.h"

namespace vorrand::vexal {

namespace {

// In the model's order of fields.
const std::array<const char*, KELTO_EPISODE_FIELD_COUNT> keys{"title",  "show",     "episodeNumber",
                                                              "season", "year",     "description",
                                                              "genre",  "language", "coverImage"};

// What podcast directories ask of a cover.
constexpr int smallest_cover = 1400;
// Both bounds are themselves accepted: 1400 and 3000 pixels pass without a warning.
constexpr int largest_cover = 3000;

}  // namespace

EpisodeDetailsViewModel::EpisodeDetailsViewModel(ProjectSession& session, ProjectViewModel& project)
    : QObject(&project), session_(session) {
  // The signal carries no values, so a report with any of these three flags leads the bindings to
  // call GetDetails again.
  connect(&project, &ProjectViewModel::projectDidChange, this, [this](const ProjectChange& change) {
    if (change.episode || change.reloaded || change.undo) {
      emit detailsChanged();
    }
  });
}

QVariantMap EpisodeDetailsViewModel::GetDetails() const {
  QVariantMap details;
  // The index into `keys` is also the field number given to the model, here and in apply, so
  // reordering `keys` alone would show one field under another's name.
  for (std::uint32_t field = 0; field < keys.size(); ++field) {
    details[keys[field]] = q_string_from_owning_c_string(
        kelto_project_copy_episode_field(&session_.model(), field), kelto_c_string_release);
  }
  return details;
}

void EpisodeDetailsViewModel::apply(const QVariantMap& details) {
  edit::SetEpisodeDetails change;
  for (std::size_t field = 0; field < keys.size(); ++field) {
    // A missing key gives an invalid QVariant, whose text is empty, and so unsets the field. A
    // number becomes its text, and "  Pilot " is stored as "Pilot".
    change.values[field] = details.value(keys[field]).toString().trimmed().toStdString();
  }
  session_.Apply(change);
}

QString EpisodeDetailsViewModel::pathOf(const QUrl& file) const {
  return local_file_url(file).toLocalFile();
}

QVariantMap EpisodeDetailsViewModel::describeImage(const QString& path) const {
  QImageReader reader(path);
  // Asks for the dimensions without decoding the picture. An unreadable file gives an invalid
  // size, so width and height are then -1 beside the warning.
  const QSize size = reader.size();
  QVariantMap image{{"width", size.width()}, {"height", size.height()}};
  if (!size.isValid()) {
    image["warning"] = QString("\"%1\" is not an image Halvory can read.").arg(path);
  } else if (const bool small = size.width() < smallest_cover || size.height() < smallest_cover;
             small || size.width() > largest_cover || size.height() > largest_cover) {
    // Too small wins over too large: 1200 × 4000 is told to be at least 1400 × 1400. The last
    // argument fills both places of %4.
    image["warning"] = QString("The image is %1 × %2 pixels; podcast directories %3 %4 × %4.")
                           .arg(size.width())
                           .arg(size.height())
                           .arg(small ? "ask for at least" : "take at most")
                           .arg(small ? smallest_cover : largest_cover);
  }
  return image;
}

}  // namespace vorrand::vexal

/*
 * Takes a search for pauses from request to edit. A valid request starts the session's search,
 * whose notices come back through Hear; its end fills the list, and shortening applies one edit to
 * the ticked pauses. The settings of the search started last are kept apart from those behind the
 * list, so the summary and the edit still match the list while a newer search runs. A revision of
 * the sound, stored with the list, tells when it no longer fits the project.
 */
#include "viewmodels/SilencesViewModel.h"

#include <algorithm>
#include <cmath>

namespace vorrand::vexal {

namespace {

// "0.50 s", "−45.0 dBFS": a true minus sign.
QString number(double value, int decimals, const char* unit) {
  // The 'f' format writes no exponent, so the only hyphen that can be replaced is the leading
  // sign.
  return QString("%1 %2").arg(QString::number(value, 'f', decimals).replace('-', QChar(0x2212)),
                              unit);
}

constexpr double heard_before_pause = 1.0;

// "1 pause", "3 pauses".
QString pauses_text(qsizetype count) {
  return QString("%1 %2").arg(count).arg(count == 1 ? "pause" : "pauses");
}

}  // namespace

SilencesViewModel::SilencesViewModel(ProjectSession& session, QObject* parent)
    : QObject(parent), session_(session) {
  // Ticking changes both the time saved and whether shortening is possible, and both properties
  // notify through summaryChanged.
  connect(&pauses_, &PauseListModel::tickedChanged, this, &SilencesViewModel::summaryChanged);
}

QString SilencesViewModel::GetSummaryText() const {
  // The note counts only while the list is empty, and comes before the searched_ test because Drop
  // clears that flag while setting the note.
  if (pauses_.rowCount() == 0 && !note_.isEmpty()) {
    return note_;
  }
  if (!searched_) {
    return {};
  }
  const QString pause =
      QString("%1 or longer below %2")
          .arg(number(listed_.min_pause, 1, "s"), number(listed_.threshold_db, 1, "dBFS"));
  if (pauses_.rowCount() == 0) {
    return QString("No pause of %1.").arg(pause);
  }
  const auto ticked = pauses_.TickedPauses().size();
  // For example: "12 pauses of 1.0 s or longer below −45.0 dBFS: shortening the 9 ticked to 0.50 s
  // saves 7.25 s."
  return QString("%1 of %2: shortening the %3 ticked to %4 saves %5.")
      .arg(pauses_text(pauses_.rowCount()), pause)
      .arg(ticked)
      .arg(number(listed_.keep, 2, "s"), number(pauses_.TimeSaved(), 2, "s"));
}

bool SilencesViewModel::GetCanShorten() const {
  return !GetIsSearching() && !session_.IsRecording() && !pauses_.TickedPauses().empty();
}

void SilencesViewModel::insertSilence(double seconds) {
  // NaN already fails the comparison with zero; isfinite is needed to refuse infinity.
  if (std::isfinite(seconds) && seconds > 0) {
    session_.Apply(edit::InsertSilence{session_.Playhead(), seconds});
  }
}

void SilencesViewModel::find(double threshold_db, double min_pause, double keep, bool all_tracks) {
  PauseSearch search{threshold_db, min_pause, keep, -1};
  // A track_id of -1 stands for all tracks, so a missing selection must be refused here or it
  // would search every track.
  if (!all_tracks) {
    const std::int64_t row = kelto_controller_index_of_selected_track(&session_.model());
    search.track_id = row < 0 ? -1
                              : kelto_controller_get_track_id_at_index(
                                    &session_.model(), static_cast<std::uint64_t>(row));
    if (search.track_id < 0) {
      error_text_ = "Select the track to search first.";
      emit summaryChanged();
      return;
    }
  }
  // Written as a negation so that NaN is refused too. Keeping 0.5 s of pauses of at least 0.5 s is
  // also refused, as the shortest would not shrink.
  if (!(keep > 0 && keep < min_pause)) {
    error_text_ = "A pause must be shortened to more than 0 s and less than its shortest length.";
    emit summaryChanged();
    return;
  }
  error_text_.clear();
  progress_ = 0;
  if (!session_.FindPauses(search)) {
    error_text_ = "Pauses can be searched for once the recording, export or measurement ends.";
    emit summaryChanged();
    return;
  }
  // Stored only once the session has accepted the search, because Found copies it as the settings
  // of the list.
  search_ = search;
  emit searchingChanged();
  emit summaryChanged();
}

void SilencesViewModel::cancel() {
  if (GetIsSearching()) {
    session_.CancelPauseSearch();
  }
}

void SilencesViewModel::play(int row) {
  if (const Pause* pause = pauses_.At(row)) {
    session_.StopPlayback();
    // A pause at 12.5 s plays from 11.5 s; one at 0.4 s plays from 0 rather than from a negative
    // time.
    session_.MovePlayheadTo(std::max(0.0, pause->start - heard_before_pause));
    session_.StartPlayback();
  }
}

void SilencesViewModel::shorten() {
  if (!GetCanShorten()) {
    return;
  }
  // The pauses and the saving are read before the edit, since the list may be emptied once the
  // sound changes. Drop runs after it, so its message replaces one set by Follow.
  const std::vector<Pause> ticked = pauses_.TickedPauses();
  const double saved = pauses_.TimeSaved();
  const ProjectChange change = session_.Apply(edit::ShortenPauses{ticked, listed_.keep});
  if (!change.IsEmpty()) {
    Drop(QString("Shortened %1, saving %2.")
             .arg(pauses_text(static_cast<qsizetype>(ticked.size())), number(saved, 2, "s")));
  }
}

void SilencesViewModel::Hear(const SessionNotice& notice) {
  if (notice.kind == SessionNotice::Kind::PauseSearchProgress) {
    progress_ = notice.progress;
    emit searchingChanged();
  } else if (notice.kind == SessionNotice::Kind::PausesFound) {
    Found(notice.detail);
  }
}

void SilencesViewModel::Found(const std::string& error) {
  emit searchingChanged();
  if (error == "cancelled") {
    emit summaryChanged();
    return;  // the list found before stays
  }
  error_text_ = QString::fromStdString(error);
  note_.clear();
  // A failed search empties the list and leaves the summary blank, so only the error text speaks.
  searched_ = error.empty();
  listed_ = search_;
  listed_revision_ = session_.FoundPausesRevision();
  pauses_.Reset(error.empty() ? session_.FoundPauses() : std::vector<Pause>{}, listed_.keep);
  emit summaryChanged();
}

void SilencesViewModel::Follow(const ProjectChange& change) {
  if (change.reloaded) {
    // Edits that leave the sound revision alone keep the list. Once it is dropped, searched_ is
    // false, so later changes don't overwrite the note.
    Drop({});
  } else if (searched_ && session_.SoundRevision() != listed_revision_) {
    Drop("The project changed: search again to shorten more pauses.");
  }
}

void SilencesViewModel::Drop(QString summary) {
  searched_ = false;
  note_ = std::move(summary);
  pauses_.Reset({}, listed_.keep);
  emit summaryChanged();
}

}  // namespace vorrand::vexal

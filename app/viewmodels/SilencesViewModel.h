#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "session/ProjectSession.h"
#include "viewmodels/PauseListModel.h"

namespace vorrand::vexal {

// Time taken out of a conversation or put into it ("Project.silences"): silence inserted at the
// playhead, and the Shorten Silences window's search for pauses, its list and the one edit that
// shortens the ticked ones. A list found before the clips changed is dropped. UI thread.
class SilencesViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The project view model owns the silences.")
  // clang-format off
  Q_PROPERTY(vorrand::vexal::PauseListModel* pauses READ GetPauses CONSTANT)
  Q_PROPERTY(bool isSearching READ GetIsSearching NOTIFY searchingChanged)
  // 0..1 while searching.
  Q_PROPERTY(double progress READ GetProgress NOTIFY searchingChanged)
  // What the last search found and what shortening the ticked pauses saves; empty before one.
  Q_PROPERTY(QString summaryText READ GetSummaryText NOTIFY summaryChanged)
  Q_PROPERTY(QString errorText READ GetErrorText NOTIFY summaryChanged)
  Q_PROPERTY(bool canShorten READ GetCanShorten NOTIFY summaryChanged)
  // clang-format on

 public:
  SilencesViewModel(ProjectSession& session, QObject* parent);

  PauseListModel* GetPauses() { return &pauses_; }
  bool GetIsSearching() const { return session_.IsFindingPauses(); }
  double GetProgress() const { return progress_; }
  QString GetSummaryText() const;
  QString GetErrorText() const { return error_text_; }
  bool GetCanShorten() const;

  // Moves everything after the playhead right by `seconds`, splitting a clip under it.
  Q_INVOKABLE void insertSilence(double seconds);
  // Searches for pauses of at least `min_pause` seconds below `threshold_db` dBFS, on every
  // unmuted track together or on the selected track alone; the list follows when it ends.
  Q_INVOKABLE void find(double threshold_db, double min_pause, double keep, bool all_tracks);
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void setTicked(int row, bool ticked) { pauses_.SetTicked(row, ticked); }
  // Plays from a second before the pause, to hear it in its place.
  Q_INVOKABLE void play(int row);
  // Shortens every ticked pause, as one undo step.
  Q_INVOKABLE void shorten();

  // The session's word on a running search: its progress, and its end (`error` empty when it
  // searched, "cancelled" when it was).
  void FollowProgress(double progress);
  void Found(const std::string& error);
  // The project changed: a list found before a change of how the tracks sound no longer fits.
  void Follow(const ProjectChange& change);

 signals:
  void searchingChanged();
  void summaryChanged();

 private:
  void Drop(QString summary);

  ProjectSession& session_;
  PauseListModel pauses_{this};
  PauseSearch search_;  // the last one started
  PauseSearch listed_;  // the one that found the pauses listed
  std::uint64_t listed_revision_ = 0;
  double progress_ = 0;
  bool searched_ = false;
  QString error_text_;
  QString note_;  // what the last shortening did, or why the list went
};

}  // namespace vorrand::vexal

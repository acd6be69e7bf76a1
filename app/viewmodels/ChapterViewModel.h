#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

#include "kelto.h"

namespace vorrand::vexal {

class ProjectViewModel;

// One chapter marker of the chapter list. Every read goes to the model. UI thread only.
class ChapterViewModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(int chapterId READ GetChapterId NOTIFY chapterIdChanged)
  Q_PROPERTY(QString title READ GetTitle NOTIFY titleChanged)
  Q_PROPERTY(double startAt READ GetStartAt NOTIFY startAtChanged)
  Q_PROPERTY(bool isSelected READ GetIsSelected NOTIFY isSelectedChanged)

 public:
  // Edits go through the project.
  ChapterViewModel(ProjectViewModel& project, int chapter_id, QObject* parent = nullptr);

  int GetChapterId() const { return chapter_id_; }
  QString GetTitle() const;
  double GetStartAt() const;
  bool GetIsSelected() const;

  Q_INVOKABLE void changeTitle(const QString& title);
  // After an edit of the project's chapters that kept this one.
  void StateChanged();

 signals:
  void chapterIdChanged();
  void titleChanged();
  void startAtChanged();
  void isSelectedChanged();

 private:
  std::uint64_t Id() const { return static_cast<std::uint64_t>(chapter_id_); }

  KeltoController* controller_;
  int chapter_id_;
  ProjectViewModel& project_;
};

}  // namespace vorrand::vexal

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
  // A web page and a picture (a path) that players show with the chapter; empty when unset.
  Q_PROPERTY(QString url READ GetUrl NOTIFY detailsChanged)
  Q_PROPERTY(QString image READ GetImage NOTIFY detailsChanged)

 public:
  // Edits go through the project.
  ChapterViewModel(ProjectViewModel& project, int chapter_id, QObject* parent = nullptr);

  int GetChapterId() const { return chapter_id_; }
  QString GetTitle() const;
  double GetStartAt() const;
  bool GetIsSelected() const;
  QString GetUrl() const;
  QString GetImage() const;

  Q_INVOKABLE void changeTitle(const QString& title);
  // Title, web page and picture (a path) together, one undo step.
  Q_INVOKABLE void changeDetails(const QString& title, const QString& url, const QString& image);
  // After an edit of the project's chapters that kept this one.
  void StateChanged();

 signals:
  void chapterIdChanged();
  void titleChanged();
  void startAtChanged();
  void isSelectedChanged();
  void detailsChanged();

 private:
  std::uint64_t Id() const { return static_cast<std::uint64_t>(chapter_id_); }

  KeltoController* controller_;
  int chapter_id_;
  ProjectViewModel& project_;
};

}  // namespace vorrand::vexal

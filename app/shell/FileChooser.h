#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QFileDialog;

namespace vorrand::vexal {

// A file chooser for QML: the desktop's own dialog where the platform offers one (the portal or
// the GTK theme), otherwise Qt Widgets' dialog, which filters, accepts with Return and names the
// folder it lists. Each kind of file (`folderKind`) starts in the folder last used for it, else
// the Music folder. Window-modal and asynchronous: the UI thread never waits for it.
class FileChooser : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // clang-format off
  Q_PROPERTY(QString title MEMBER title_ NOTIFY titleChanged)
  Q_PROPERTY(FileMode fileMode MEMBER file_mode_ NOTIFY fileModeChanged)
  Q_PROPERTY(QString acceptLabel MEMBER accept_label_ NOTIFY acceptLabelChanged)
  Q_PROPERTY(QStringList nameFilters MEMBER name_filters_ NOTIFY nameFiltersChanged)
  Q_PROPERTY(QString defaultSuffix MEMBER default_suffix_ NOTIFY defaultSuffixChanged)
  Q_PROPERTY(QString folderKind MEMBER folder_kind_ NOTIFY folderKindChanged)
  // Before opening: the file proposed (a name alone goes into the remembered folder). After
  // `accepted`: the file chosen.
  Q_PROPERTY(QUrl selectedFile MEMBER selected_file_ NOTIFY selectedFileChanged)
  Q_PROPERTY(bool visible READ IsVisible NOTIFY visibleChanged)
  // clang-format on

 public:
  enum FileMode { OpenFile, SaveFile, OpenFolder };
  Q_ENUM(FileMode)

  explicit FileChooser(QObject* parent = nullptr);
  ~FileChooser() override;

  bool IsVisible() const;
  // The folder a chooser of `kind` starts in.
  static QString StartFolder(const QString& kind);

  Q_INVOKABLE void open();
  // Accepts what the open dialog shows, as its accept button would.
  Q_INVOKABLE void accept();
  Q_INVOKABLE void reject();

 signals:
  void titleChanged();
  void fileModeChanged();
  void acceptLabelChanged();
  void nameFiltersChanged();
  void defaultSuffixChanged();
  void folderKindChanged();
  void selectedFileChanged();
  void visibleChanged();
  void accepted();
  void rejected();

 private:
  void Finish(int result);
  QString ProposedPath() const;

  QString title_;
  FileMode file_mode_ = OpenFile;
  QString accept_label_;
  QStringList name_filters_;
  QString default_suffix_;
  QString folder_kind_;
  QUrl selected_file_;
  QPointer<QFileDialog> dialog_;
};

}  // namespace vorrand::vexal

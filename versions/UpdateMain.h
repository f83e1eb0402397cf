#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class TConnection;

/// The updater: replaces the program file beside it by the newest stored
/// version when that is newer than the one in place, checked against the
/// installation's signing key and against its own version note, and starts
/// it telling it which version it was updated to. The folder holds a
/// runnable program at every instant, whenever the updater is killed: the
/// new file is written under a temporary name and flushed, the old one is
/// kept as ".bak" by a second name (a hard link, or a copy), and the new one
/// replaces the program in one rename. The next run removes what an
/// interrupted one left.
class TUpdateFM : public QWidget {
  Q_OBJECT
public:
  /// Connection: the updater's own, not yet open; Folder: where the program
  /// file is (the updater's own folder); PublicKey: the installation's
  /// [Update] PublicKey.
  TUpdateFM(TConnection* Connection, const QString& Folder, const QString& PublicKey,
            QWidget* Parent = nullptr);

  /// The update's steps; false, with the window left at the step reached and
  /// the error shown, when one failed.
  bool Run();
  /// Puts the folder back in order after an interrupted run: a new file
  /// left behind is removed; a program that an earlier build's run moved
  /// aside without a new one in its place is put back.
  void Recover();

  /// How the new program is started, with its arguments (tests answer for it).
  std::function<bool(const QString&, const QStringList&)> StartProgram;
  /// How long the last step tries to put the new program in place.
  int RenameTimeoutMs = 30000;
  /// Renames a file over another (tests make it refuse, as a held file does).
  std::function<bool(const QString&, const QString&)> RenameFile;
  /// The settings file, as messages name it.
  QString SettingsFile = QStringLiteral("Vantorix.ini");

  QLabel* laMessege;
  QProgressBar* pbDone;
  QLabel* laVersion;

  QString ProgramPath() const;
  QString BackupPath() const;
  QString NewPath() const;

Q_SIGNALS:
  void Finished(bool Done);

protected:
  void showEvent(QShowEvent* Event) override;

private:
  void Step(const QString& Text);
  void Update();
  bool KeepBackup();

  TConnection* FConnection;
  QString FFolder, FPublicKey;
  bool FStarted = false;
};

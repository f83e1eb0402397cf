#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class TConnection;

/// The updater: replaces the program file beside it by the newest stored
/// version, checked against the installation's signing key, and starts it.
/// Nothing leaves the folder without a program: the new file is written
/// under a temporary name, flushed and made executable before the old one is
/// moved to ".bak" and the new one into its place; a failure puts the old
/// one back, and a run that was interrupted is finished or undone by the
/// next one.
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
  /// Puts the folder back in order after an interrupted run: a half-written
  /// new file is removed; a program moved aside without a new one in its
  /// place is put back.
  void Recover();

  /// How the new program is started (tests answer for it).
  std::function<bool(const QString&)> StartProgram;
  /// How long step 2 waits for the old program to let go of its file.
  int RenameTimeoutMs = 30000;
  /// Renames a file (tests make it refuse, as a held file does).
  std::function<bool(const QString&, const QString&)> RenameFile;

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

  TConnection* FConnection;
  QString FFolder, FPublicKey;
  bool FStarted = false;
};

#pragma once

#include "BackEnd.h"

#include <QCoreApplication>
#include <QString>

/// The installation's settings: the file "Vantorix.ini" beside the program
/// (group [Database]: Engine, DataSource; [Reports]: InternalHost,
/// ExternalHost, Workstation; [Update]: PublicKey), which the command line
/// overrides. Nothing secret is kept here: the database login is the user's
/// own and the update key is a public one.
struct TInstallSettings {
  TEngine Engine = engSQLite;
  /// The SQLite file, or the PostgreSQL host with an optional ":port".
  QString DataSource;
  /// [Database] Name: the PostgreSQL database (default "Vantorix").
  QString DatabaseName;
  QString ReportHostInternal;
  QString ReportHostExternal;
  QString Workstation;
  /// The Ed25519 public key (base64) that programs fetched from the database must be signed with.
  QString UpdatePublicKey;
  /// [Secrets] KeyFile: the key the cards' passwords are sealed with (a path
  /// relative to the settings' folder, or absolute).
  QString SecretKeyFile;
  /// [History] KeepDays: how long the history of changes is kept (at least a day).
  int HistoryKeepDays = 90;
  /// The file the settings were read from, as messages name it.
  QString FileName = QStringLiteral("Vantorix.ini");
  /// Why the settings cannot be used (an unknown engine, a settings file
  /// named but missing); empty when they can. A program refuses to start
  /// with it rather than guess.
  QString Error;
  /// The version the updater put in place, as it tells the program it
  /// starts (--updated-to); empty on an ordinary start.
  QString UpdatedTo;
  /// The program's folder, where the updater is written; empty: the
  /// running program's own.
  QString ProgramFolder;
  QString Folder() const {
    return ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolder;
  }

  /// The key file of the cards' passwords: the one named, else beside an
  /// embedded database; empty when neither.
  QString SecretKeyPath() const;
  /// A path of the settings file: a relative one is taken from the file's folder.
  QString InFolder(const QString& Path) const;

  /// Reads the file; a missing file or value leaves the default, unless
  /// Named (the user named the file), when a missing file is an Error. The
  /// relative paths of the file (an SQLite DataSource, KeyFile) are taken
  /// from the file's own folder, wherever the program runs.
  static TInstallSettings Load(const QString& FileName, bool Named = false);
  /// "Vantorix.ini" in the program's folder.
  static QString DefaultFileName();
  /// The embedded database of the user when nothing else is set.
  static QString DefaultDatabase();
};

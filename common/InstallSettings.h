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
  /// The file the settings were read from, as messages name it.
  QString FileName = QStringLiteral("Vantorix.ini");
  /// The program's folder, where the updater is written; empty: the
  /// running program's own.
  QString ProgramFolder;
  QString Folder() const {
    return ProgramFolder.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramFolder;
  }

  /// The key file of the cards' passwords: the one named (relative to the
  /// program's folder), else beside an embedded database; empty when neither.
  QString SecretKeyPath() const;

  /// Reads the file; a missing file or value leaves the default. An empty
  /// SQLite data source becomes DefaultDatabase().
  static TInstallSettings Load(const QString& FileName);
  /// "Vantorix.ini" in the program's folder.
  static QString DefaultFileName();
  /// The embedded database of the user when nothing else is set.
  static QString DefaultDatabase();
  /// "sqlite" or "postgres" (any case); false for anything else.
  static bool ParseEngine(const QString& Text, TEngine& Engine);
};

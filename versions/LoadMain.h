#pragma once

#include "PropStorage.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class TConnection;
class TDataSet;

/// Puts the box's text first in its history (an item differing only in
/// letter case is moved up with its own case), keeps at most 8 items and
/// selects the first. An empty text changes nothing.
void AddComboHistory(QComboBox* ComboBox);

/// The text of a notes file: UTF-8 when it is valid UTF-8, otherwise
/// Windows-1251, which is what such notes usually are.
QString DecodeNotes(const QByteArray& Bytes);

/// The administrator's uploader: stores the updater, and a program version
/// with its notes, each signed with the administrator's key, in the stored
/// versions that every Vantorix checks at start.
class TLoadFM : public QWidget {
  Q_OBJECT
public:
  explicit TLoadFM(TConnection* Connection, QWidget* Parent = nullptr);
  ~TLoadFM() override;

  /// Stores the updater; false (and nothing done) when its file does not exist.
  bool SaveUpdate();
  /// Stores the program version; false when the program or notes file does not exist.
  bool SaveProgramm();
  /// Makes a new key pair in the key file's path (refusing to overwrite one)
  /// and shows its public key.
  void NewKey();

  QComboBox *cbUpdate, *cbProgramm, *cbChange;
  QToolButton *btFile, *btPorgramm, *btChange, *btKey;
  QPushButton *btSaveUpdate, *btSaveProgramm, *btNewKey;
  QLineEdit *edKey, *edPublic;
  QLabel* laVersion;
  TDataSet* taProg;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void Pick(QComboBox* Box);
  void Store(const QString& Version, const QString& ProgramPath, const QVariant& Notes);
  QByteArray PrivateKey();
  void ShowPublicKey();

  TPropStorage stMain{QStringLiteral("Tools.Load")};
};

/*
 * Lets an administrator put the updater and program versions into the VXProgramm table, signed.
 * SaveUpdate and SaveProgramm check the chosen files and settle the version, then both go through
 * Store, which hashes and signs the file and writes its row, signature and bytes in one
 * transaction. The private key is read from the file named in edKey each time it is needed, while
 * the public key is derived from it for display. Paths, their histories and the window's position
 * pass through stMain, restored on show and saved on close or destruction.
 */
#include "LoadMain.h"

#include "BusyCursor.h"
#include "Connection.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Field.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraUpdate.h"
#include "KovraVersionInfo.h"
#include "Transaction.h"
#include "VersionKey.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QToolButton>
#include <cerrno>
#include <iconv.h>

void AddComboHistory(QComboBox* ComboBox) {
  const QString Text = ComboBox->currentText();
  if (Text.isEmpty()) return;
  const int Found = ComboBox->findText(Text, Qt::MatchFixedString); // letter case ignored
  // The item's text is taken before the removal, after which the index Found no longer points at
  // it.
  const QString Item = Found >= 0 ? ComboBox->itemText(Found) : Text;
  if (Found >= 0) ComboBox->removeItem(Found);
  ComboBox->insertItem(0, Item);
  // The box's visible row count doubles as the length of the history. With the 8 set in the
  // constructor, a ninth item pushes out the last one, which was used longest ago.
  while (ComboBox->count() > ComboBox->maxVisibleItems())
    ComboBox->removeItem(ComboBox->count() - 1);
  ComboBox->setCurrentIndex(0);
  ComboBox->setEditText(Item);
}

// glibc's iconv knows Windows-1251; Qt without ICU does not.
QString DecodeNotes(const QByteArray& Bytes) {
  // Stateless makes a sequence cut off at the end count as an error instead of being kept for a
  // next call that never comes.
  QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString Text = Utf8.decode(Bytes);
  // Cyrillic in Windows-1251 seldom forms valid UTF-8: "Да" is C4 E0, and C4 needs a following
  // byte between 80 and BF. Plain ASCII reads the same in both encodings.
  if (!Utf8.hasError()) return Text;
  iconv_t C = iconv_open("UTF-8", "WINDOWS-1251");
  // Without a converter the ASCII part of the notes still reads correctly, though Cyrillic does
  // not.
  if (C == iconv_t(-1)) return QString::fromLatin1(Bytes);
  // One Windows-1251 byte becomes at most three bytes of UTF-8 ("№" does), so the output cannot
  // run out of room. The input is copied because iconv wants a pointer to non-const data.
  QByteArray In = Bytes, Out(Bytes.size() * 3 + 4, '\0');
  char* InPtr = In.data();
  char* OutPtr = Out.data();
  size_t InLeft = size_t(In.size()), OutLeft = size_t(Out.size());
  // On a bad byte iconv stops with the pointers at it and keeps what it has already written, so
  // the loop can step over the byte and go on from there.
  while (InLeft > 0 && iconv(C, &InPtr, &InLeft, &OutPtr, &OutLeft) == size_t(-1)) {
    if (errno != EILSEQ && errno != EINVAL) break;
    ++InPtr; // the one byte Windows-1251 leaves undefined (0x98) is dropped
    --InLeft;
  }
  iconv_close(C);
  // OutLeft is the unused room. Ten Cyrillic letters get a buffer of 34 bytes and leave 14, so 20
  // remain.
  Out.truncate(Out.size() - qsizetype(OutLeft));
  return QString::fromUtf8(Out);
}

TLoadFM::TLoadFM(TConnection* Connection, QWidget* Parent)
    : QWidget(Parent), cbUpdate(new QComboBox(this)), cbProgramm(new QComboBox(this)),
      cbChange(new QComboBox(this)), btFile(new QToolButton(this)),
      btPorgramm(new QToolButton(this)), btChange(new QToolButton(this)),
      btKey(new QToolButton(this)),
      btSaveUpdate(new QPushButton(QStringLiteral("Записать"), this)),
      btSaveProgramm(new QPushButton(QStringLiteral("Записать"), this)),
      btNewKey(new QPushButton(QStringLiteral("Новый ключ"), this)), edKey(new QLineEdit(this)),
      edPublic(new QLineEdit(this)), laVersion(new QLabel(this)), taProg(new TDataSet(this)) {
  setObjectName(QStringLiteral("LoadFM"));
  setWindowTitle(QStringLiteral("Вычислительная техника"));
  // A dialog's frame with the close box alone: nothing to minimise or enlarge.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("Tahoma"), 9));
  taProg->setObjectName(QStringLiteral("taProg"));
  taProg->SetConnection(Connection);
  // Every column but the program itself, which goes in pieces
  // (TBackEnd::WriteBlob): a stored program is never held whole.
  taProg->SetCommandText(QStringLiteral(
      R"(select "ID", "Version", "Change", "Signature" from "VXProgramm" where "Version" = :Ver)"));
  // The version is compared as text, since the column holds the word "update" as well as version
  // numbers.
  taProg->Parameters().ParamByName(QStringLiteral("Ver")).SetDataType(ftString);
  taProg->SetUpdateTable(QStringLiteral("VXProgramm"), QStringLiteral("ID"));
  const struct {
    QComboBox* Box;
    QToolButton* Button;
    const char *BoxName, *ButtonName;
  } Paths[] = {{cbUpdate, btFile, "cbUpdate", "btFile"},
               {cbProgramm, btPorgramm, "cbProgramm", "btPorgramm"},
               {cbChange, btChange, "cbChange", "btChange"}};
  for (const auto& P : Paths) {
    P.Box->setObjectName(QLatin1String(P.BoxName));
    P.Box->setEditable(true);
    // Pressing Return in a box must not add an item: while the window is in use, the list grows
    // through AddComboHistory alone.
    P.Box->setInsertPolicy(QComboBox::NoInsert);
    P.Box->setMaxVisibleItems(8);
    P.Button->setObjectName(QLatin1String(P.ButtonName));
    P.Button->setText(QStringLiteral("…"));
    P.Button->setFocusPolicy(Qt::NoFocus);
    // The pointer is copied into the lambda because P refers to a local array that is gone once
    // the constructor ends.
    connect(P.Button, &QToolButton::clicked, this, [this, Box = P.Box] { Pick(Box); });
  }
  btKey->setObjectName(QStringLiteral("btKey"));
  btKey->setText(QStringLiteral("…"));
  btKey->setFocusPolicy(Qt::NoFocus);
  btSaveUpdate->setObjectName(QStringLiteral("btSaveUpdate"));
  btSaveProgramm->setObjectName(QStringLiteral("btSaveProgramm"));
  btNewKey->setObjectName(QStringLiteral("btNewKey"));
  edKey->setObjectName(QStringLiteral("edKey"));
  edPublic->setObjectName(QStringLiteral("edPublic"));
  edPublic->setReadOnly(true);
  laVersion->setObjectName(QStringLiteral("laVersion"));
  QFont Small = font();
  Small.setPixelSize(9);
  laVersion->setFont(Small);
  laVersion->setText(GetFileVersionKey(QStringLiteral("*")));

  auto* L = new QGridLayout(this);
  L->addWidget(new QLabel(QStringLiteral("Файл обновляющий программу:"), this), 0, 0, 1, 3);
  L->addWidget(cbUpdate, 1, 0);
  L->addWidget(btFile, 1, 1);
  L->addWidget(btSaveUpdate, 1, 2);
  auto* Line = new QFrame(this);
  Line->setFrameShape(QFrame::HLine);
  L->addWidget(Line, 2, 0, 1, 3);
  L->addWidget(new QLabel(QStringLiteral("Программа и изменения в ней:"), this), 3, 0, 1, 3);
  L->addWidget(cbProgramm, 4, 0);
  L->addWidget(btPorgramm, 4, 1);
  L->addWidget(cbChange, 5, 0);
  L->addWidget(btChange, 5, 1);
  L->addWidget(btSaveProgramm, 5, 2);
  auto* Line2 = new QFrame(this);
  Line2->setFrameShape(QFrame::HLine);
  L->addWidget(Line2, 6, 0, 1, 3);
  // The administrator's signing key: the programs are run only when it signed them.
  L->addWidget(new QLabel(QStringLiteral("Ключ подписи (закрытый, файл PEM):"), this), 7, 0, 1, 3);
  L->addWidget(edKey, 8, 0);
  L->addWidget(btKey, 8, 1);
  L->addWidget(btNewKey, 8, 2);
  L->addWidget(new QLabel(QStringLiteral("Открытый ключ для PublicKey раздела [Update]:"), this),
               9, 0, 1, 3);
  L->addWidget(edPublic, 10, 0, 1, 3);
  L->addWidget(laVersion, 11, 0, 1, 3);
  L->setColumnStretch(0, 1);
  resize(522, 215);

  connect(btKey, &QToolButton::clicked, this, [this] {
    const QString File = QFileDialog::getOpenFileName(
        this, QString(), QFileInfo(edKey->text()).absolutePath(),
        QStringLiteral("Ключ (*.pem);;Все файлы (*)"));
    if (!File.isEmpty()) edKey->setText(File);
  });
  // Typing, picking a file and restoring the settings all change the text, so the public key shown
  // follows the path in each case.
  connect(edKey, &QLineEdit::textChanged, this, [this] { ShowPublicKey(); });
  // The three actions report failures by throwing, and Qt does not support exceptions passing
  // through its signal delivery, hence Guard around each call.
  connect(btNewKey, &QPushButton::clicked, this, [this] { Guard([&] { NewKey(); }); });
  connect(btSaveUpdate, &QPushButton::clicked, this, [this] { Guard([&] { SaveUpdate(); }); });
  connect(btSaveProgramm, &QPushButton::clicked, this,
          [this] { Guard([&] { SaveProgramm(); }); });

  // move takes both coordinates, so each setter passes the current value of the other one, and the
  // order of restoring does not matter.
  stMain.Add(
      QStringLiteral("Left"), [this] { return x(); },
      [this](const QVariant& V) { move(V.toInt(), y()); });
  stMain.Add(
      QStringLiteral("Top"), [this] { return y(); },
      [this](const QVariant& V) { move(x(), V.toInt()); });
  for (QComboBox* Box : {cbChange, cbProgramm, cbUpdate}) {
    // The object names set above become part of the stored names, such as "cbUpdate.Items".
    // Renaming a box would lose its saved history.
    const QString Name = Box->objectName();
    stMain.Add(
        Name + QStringLiteral(".Items"),
        [Box] {
          QStringList Items;
          for (int I = 0; I < Box->count(); ++I)
            Items << Box->itemText(I);
          return Items;
        },
        [Box](const QVariant& V) {
          Box->clear();
          Box->addItems(V.toStringList());
        });
    // Text is added after Items because clear and addItems alter the edit text, so a text set
    // first would be lost.
    stMain.Add(
        Name + QStringLiteral(".Text"), [Box] { return Box->currentText(); },
        [Box](const QVariant& V) { Box->setEditText(V.toString()); });
  }
  // Only the key file's path is stored, not the key. Setting it also refreshes the public key
  // through textChanged.
  stMain.Add(
      QStringLiteral("KeyFile"), [this] { return edKey->text(); },
      [this](const QVariant& V) { edKey->setText(V.toString()); });
}

// The save has to happen in this body: stMain's getters read the child widgets, which QWidget's
// destructor deletes later.
TLoadFM::~TLoadFM() {
  stMain.SaveIfNeeded();
}

void TLoadFM::showEvent(QShowEvent* Event) {
  stMain.Restore();
  QWidget::showEvent(Event);
}

void TLoadFM::closeEvent(QCloseEvent* Event) {
  stMain.Save();
  QWidget::closeEvent(Event);
}

// Starts in the folder of the path already in the box, or in the application's own folder when the
// box is empty. A cancelled dialog returns an empty name and leaves the text alone. The history is
// not touched until something is saved.
void TLoadFM::Pick(QComboBox* Box) {
  const QString Text = Box->currentText();
  const QString Folder = Text.isEmpty() ? QCoreApplication::applicationDirPath()
                                        : QFileInfo(Text).absolutePath();
  const QString File = QFileDialog::getOpenFileName(
      this, QString(), Folder, QStringLiteral("Программы (*);;Описание (*.txt)"));
  if (!File.isEmpty()) Box->setEditText(File);
}

QByteArray TLoadFM::PrivateKey() {
  const QString Path = edKey->text().trimmed();
  if (Path.isEmpty())
    throw Exception(QStringLiteral("Не выбран ключ подписи: без подписи программа не будет "
                                   "запущена ни на одном компьютере."));
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Ключ подписи «%1» не прочитан: %2.").arg(Path, F.errorString()));
  return F.readAll();
}

// Runs at each change of the path, so a half-typed name or a file that is no key is an ordinary
// case here: the field goes empty and no message appears.
void TLoadFM::ShowPublicKey() {
  try {
    QFile F(edKey->text().trimmed());
    edPublic->setText(F.open(QIODevice::ReadOnly) ? PublicKeyOf(F.readAll()) : QString());
  } catch (const Exception&) {
    edPublic->clear();
  }
}

void TLoadFM::NewKey() {
  const QString Path = edKey->text().trimmed();
  if (Path.isEmpty()) throw Exception(QStringLiteral("Укажите файл для нового ключа подписи."));
  QFile F(Path);
  // This check gives the clear message. NewOnly below makes the opening itself fail if the file
  // appears in between.
  if (F.exists())
    throw Exception(QStringLiteral("Файл «%1» уже есть: ключ в нём не заменяется.").arg(Path));
  const QByteArray Key = GeneratePrivateKey();
  // The order matters: access is narrowed to the owner before any byte of the key is written, and
  // flush brings out a write error that buffering would hide until after success was assumed.
  if (!F.open(QIODevice::NewOnly | QIODevice::WriteOnly) ||
      !F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      F.write(Key) != Key.size() || !F.flush())
    throw Exception(QStringLiteral("Ключ не записан в «%1»: %2.").arg(Path, F.errorString()));
  F.close();
  // The path has not changed, so textChanged does not fire and the public key must be refreshed by
  // hand.
  ShowPublicKey();
}

namespace {

// The SHA-256 of what the file holds from where it stands, read in pieces.
QByteArray FileDigest(QFile& File) {
  QCryptographicHash Digest(QCryptographicHash::Sha256);
  if (!Digest.addData(&File))
    throw Exception(
        QStringLiteral("Файл «%1» не прочитан: %2.").arg(File.fileName(), File.errorString()));
  return Digest.result();
}

} // namespace

// Everything that can fail without the database comes first: the key, the file, its size, the
// digest and the signature. Only then does the transaction start. An existing row of the same
// version is overwritten, otherwise a new one is inserted.
void TLoadFM::Store(const QString& Version, const QString& ProgramPath, const QVariant& Notes) {
  const QByteArray Key = PrivateKey();
  QFile Program(ProgramPath);
  if (!Program.open(QIODevice::ReadOnly))
    throw Exception(
        QStringLiteral("Файл «%1» не прочитан: %2.").arg(ProgramPath, Program.errorString()));
  const qint64 Size = Program.size();
  if (Size == 0) throw Exception(QStringLiteral("Файл «%1» пуст.").arg(ProgramPath));
  const QByteArray Digest = FileDigest(Program);
  // The signature covers the name, the version and the digest together, so it does not fit the
  // same bytes stored under another version.
  const QByteArray Signature = SignProgram({TProgramStamp::NameOf(Version), Version, Digest}, Key);
  Program.seek(0);

  TConnection& Db = *taProg->Connection();
  const TBackEnd& Engine = Db.BackEnd();
  const QString Table = QStringLiteral("VXProgramm"), Column = QStringLiteral("Programm"),
                KeyColumn = QStringLiteral("ID");
  // The row, its program and its signature together, or nothing.
  TTransaction Transaction(Db);
  OpenWithParams(taProg, {Version});
  if (!taProg->IsEmpty()) {
    // The old program dropped first, unread: an engine that rewrites a
    // whole row for a change of one column (SQLite) would otherwise read
    // the whole program for the change of its notes.
    Engine.WriteBlob(Db, Table, Column, KeyColumn,
                     taProg->FieldByName(KeyColumn)->Value().toLongLong(), 0,
                     [](char*, qsizetype) -> qsizetype { return 0; });
    taProg->Edit();
  } else {
    taProg->Insert();
    taProg->FieldByName(QStringLiteral("Version"))->SetAsString(Version);
  }
  // The updater comes with an invalid QVariant, which leaves the column as it is. An empty notes
  // file still gives a valid value and replaces the old notes.
  if (Notes.isValid()) taProg->FieldByName(QStringLiteral("Change"))->SetValue(Notes);
  taProg->FieldByName(QStringLiteral("Signature"))->SetValue(Signature);
  // Posted before the program is written, because WriteBlob finds the row by its ID and a new row
  // has to exist by then.
  taProg->Post();
  // The program last, in pieces; signed is what was read before, and the
  // same bytes must go in.
  QCryptographicHash Stored(QCryptographicHash::Sha256);
  Engine.WriteBlob(Db, Table, Column, KeyColumn, taProg->FieldByName(KeyColumn)->Value().toLongLong(),
                   Size, [&](char* Buffer, qsizetype Capacity) -> qsizetype {
                     // The count goes back to WriteBlob unchanged: 0 at the end of the file, -1 on
                     // a read error. Only bytes really read enter the second digest.
                     const qint64 Read = Program.read(Buffer, Capacity);
                     if (Read > 0) Stored.addData(QByteArrayView(Buffer, Read));
                     return Read;
                   });
  // The file is read twice, once for signing and once for storing. If it changed in between, the
  // digests differ, and the exception leaves before Commit.
  if (Stored.result() != Digest)
    throw Exception(QStringLiteral("Файл «%1» изменился, пока его записывали: версия не записана. "
                                   "Повторите запись.")
                        .arg(ProgramPath));
  Transaction.Commit();
}

namespace {

QByteArray ReadAll(const QString& Path) {
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Файл «%1» не прочитан: %2.").arg(Path, F.errorString()));
  return F.readAll();
}

} // namespace

bool TLoadFM::SaveUpdate() {
  // The path is copied before AddComboHistory, which may replace the box's text with an older item
  // in different letter case.
  const QString Path = cbUpdate->currentText();
  if (!QFileInfo(Path).isFile()) return false;
  TBusy Busy;
  AddComboHistory(cbUpdate);
  // The fixed version "update" gives the updater a single row, replaced at each save, and no
  // version is read from its file.
  Store(QStringLiteral("update"), Path, QVariant());
  return true;
}

bool TLoadFM::SaveProgramm() {
  const QString Program = cbProgramm->currentText(), Notes = cbChange->currentText();
  if (!QFileInfo(Program).isFile() || !QFileInfo(Notes).isFile()) return false;
  TBusy Busy;
  AddComboHistory(cbProgramm);
  AddComboHistory(cbChange);
  // Stored under the version the file says it is, which the programs check
  // again: a file without one would be no version at all.
  const QString Version = GetFileVersionKey(Program);
  // A missing version throws, while a missing file returned false above. The paths are already in
  // the histories by now, so a refused file can be picked again from the list.
  if (!VersionKey::IsVersion(Version))
    throw Exception(QStringLiteral("В файле «%1» нет версии программы: он не записан.").arg(Program));
  // The notes are read and decoded before Store is entered, so an unreadable notes file stops the
  // save with nothing written.
  Store(Version, Program, DecodeNotes(ReadAll(Notes)));
  return true;
}

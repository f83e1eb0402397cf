#include "UpdateMain.h"

#include "Connection.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Field.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraUpdate.h"
#include "KovraVersionInfo.h"
#include "ProgramFile.h"
#include "VersionKey.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The data on the disk before the name points at it: a power cut must not
// leave a program file that is only partly there.
bool SyncFile(const QString& Path) {
  const int Fd = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return false;
  const bool Ok = ::fsync(Fd) == 0;
  ::close(Fd);
  return Ok;
}

void SyncFolder(const QString& Folder) {
  const int Fd = ::open(QFile::encodeName(Folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  ::fsync(Fd);
  ::close(Fd);
}

} // namespace

TUpdateFM::TUpdateFM(TConnection* Connection, const QString& Folder, const QString& PublicKey,
                     QWidget* Parent)
    : QWidget(Parent), laMessege(new QLabel(QStringLiteral("..."), this)),
      pbDone(new QProgressBar(this)), laVersion(new QLabel(this)), FConnection(Connection),
      FFolder(Folder), FPublicKey(PublicKey) {
  setObjectName(QStringLiteral("UpdateFM"));
  setWindowTitle(QStringLiteral("Вычислительная техника"));
  // A dialog's frame with the close box alone: nothing to minimise or enlarge.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("Tahoma"), 9));
  setFixedSize(428, 104);
  StartProgram = [](const QString& Program, const QStringList& Arguments) {
    return QProcess::startDetached(Program, Arguments);
  };
  // rename(2) replaces the target in one step; QFile::rename would refuse an
  // existing one.
  RenameFile = [](const QString& From, const QString& To) {
    return ::rename(QFile::encodeName(From).constData(), QFile::encodeName(To).constData()) == 0;
  };
  auto* Title = new QLabel(QStringLiteral("Обновление программы"), this);
  QFont Bold = font();
  Bold.setBold(true);
  Bold.setPixelSize(15);
  Title->setFont(Bold);
  Title->setAlignment(Qt::AlignCenter);
  Title->setFrameShape(QFrame::Panel);
  Title->setFrameShadow(QFrame::Sunken);
  Title->setFixedHeight(22);
  laMessege->setObjectName(QStringLiteral("laMessege"));
  laMessege->setAlignment(Qt::AlignCenter);
  laMessege->setFrameShape(QFrame::Panel);
  laMessege->setFrameShadow(QFrame::Sunken);
  pbDone->setObjectName(QStringLiteral("pbDone"));
  pbDone->setRange(0, 4);
  pbDone->setValue(0);
  pbDone->setFixedHeight(22);
  laVersion->setObjectName(QStringLiteral("laVersion"));
  QFont Small = font();
  Small.setPixelSize(9);
  laVersion->setFont(Small);
  laVersion->setText(GetFileVersionKey(QStringLiteral("*")));
  auto* L = new QVBoxLayout(this);
  L->setContentsMargins(4, 4, 4, 4);
  L->setSpacing(2);
  L->addWidget(Title);
  L->addWidget(laMessege);
  L->addWidget(pbDone);
  L->addWidget(laVersion);
}

QString TUpdateFM::ProgramPath() const {
  return QDir(FFolder).filePath(QStringLiteral("Vantorix"));
}

QString TUpdateFM::BackupPath() const {
  return ProgramPath() + QStringLiteral(".bak");
}

QString TUpdateFM::NewPath() const {
  return ProgramPath() + QStringLiteral(".new");
}

void TUpdateFM::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (FStarted) return;
  FStarted = true;
  // After the window has been painted: it shows each step as it comes.
  QTimer::singleShot(0, this, [this] {
    if (Run()) qApp->quit();
  });
}

void TUpdateFM::Step(const QString& Text) {
  laMessege->setText(Text);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TUpdateFM::Recover() {
  // Never put in place: the program there is whole.
  QFile::remove(NewPath() + QStringLiteral(".part"));
  QFile::remove(NewPath());
  if (!QFileInfo::exists(ProgramPath()) && QFileInfo::exists(BackupPath()))
    RenameFile(BackupPath(), ProgramPath());
  SyncFolder(FFolder);
}

bool TUpdateFM::Run() {
  try {
    Update();
    Q_EMIT Finished(true);
    return true;
  } catch (const std::exception& E) {
    ShowException(E);
    Q_EMIT Finished(false);
    return false;
  }
}

void TUpdateFM::Update() {
  Step(QStringLiteral("Подключение к серверу"));
  FConnection->Open();
  pbDone->setValue(1);
  Recover();

  // The newest version, fetched under a temporary name and checked before
  // anything the folder holds changes.
  Step(QStringLiteral("Новая версия программы"));
  TDataSet Max;
  Max.SetConnection(FConnection);
  Max.SetCommandType(cmdStoredProc);
  Max.SetReadOnly(true);
  Max.SetCommandText(QStringLiteral("CheckVersionMax;1"));
  OpenWithParams(&Max);
  if (Max.IsEmpty()) throw Exception(QStringLiteral("В базе данных нет ни одной версии программы."));
  const QString Version = Max.FieldByName(QStringLiteral("MaxVersion"))->AsString();
  Max.Close();
  // Only forward: an older or the same version is never put in place.
  const QString InPlace = QFileInfo::exists(ProgramPath())
                              ? ProgramFile::FileVersion(ProgramPath())
                              : QString();
  if (!InPlace.isEmpty() && VersionKey::Compare(Version, FormatVersionKey(InPlace)) <= 0) {
    // Nothing newer (an earlier run finished the swap, or the updater was
    // started by hand): the program in place is started as it is.
    Step(QStringLiteral("Установлена последняя версия программы"));
    StartProgram(ProgramPath(), {});
    pbDone->setValue(4);
    return;
  }
  FetchProgram(*FConnection, Version, FPublicKey, SettingsFile, NewPath());
  if (!QFile::setPermissions(NewPath(), QFile::permissions(NewPath()) | QFileDevice::ExeOwner |
                                            QFileDevice::ExeUser | QFileDevice::ExeGroup |
                                            QFileDevice::ExeOther)) {
    QFile::remove(NewPath());
    throw Exception(QStringLiteral("Новая версия «%1» не сделана исполняемой.").arg(NewPath()));
  }
  pbDone->setValue(2);

  // The old program stays where it is; the backup is a second name of it.
  Step(QStringLiteral("Резервная копия программы"));
  QFile::remove(BackupPath()); // the last update's
  if (QFileInfo::exists(ProgramPath()) && !KeepBackup()) {
    QFile::remove(NewPath());
    throw Exception(QStringLiteral("Резервная копия «%1» не сделана: обновление не выполнено.")
                        .arg(BackupPath()));
  }
  pbDone->setValue(3);

  // One rename: the name points at the old program or at the new one,
  // never at nothing.
  Step(QStringLiteral("Запись новая версии программы и её запуск"));
  QDeadlineTimer Deadline(RenameTimeoutMs);
  while (!RenameFile(NewPath(), ProgramPath())) {
    if (Deadline.hasExpired()) {
      QFile::remove(NewPath());
      throw Exception(QStringLiteral("Новая версия не встала на место «%1» за %2 с: прежняя "
                                     "программа оставлена. Закройте её и запустите обновление "
                                     "снова.")
                          .arg(ProgramPath())
                          .arg(RenameTimeoutMs / 1000));
    }
    QThread::msleep(100);
  }
  SyncFolder(FFolder);
  // The new program learns which version it was put in place as: it refuses
  // to update again when it is not that one.
  StartProgram(ProgramPath(), {QStringLiteral("--updated-to"), Version});
  pbDone->setValue(4);
}

// The backup by a second name of the same file (no copy, no moment without
// the program); where the file system has no such names, a copy made
// whole under a temporary name first.
bool TUpdateFM::KeepBackup() {
  const QByteArray From = QFile::encodeName(ProgramPath()), To = QFile::encodeName(BackupPath());
  if (::link(From.constData(), To.constData()) == 0) return true;
  const QString Copy = BackupPath() + QStringLiteral(".tmp");
  QFile::remove(Copy);
  if (QFile::copy(ProgramPath(), Copy) && SyncFile(Copy) && RenameFile(Copy, BackupPath()))
    return true;
  QFile::remove(Copy);
  return false;
}

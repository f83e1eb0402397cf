#include "UpdateMain.h"

#include "Connection.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Field.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraUpdate.h"
#include "KovraVersionInfo.h"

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
  setFont(QFont(QStringLiteral("Tahoma"), 9));
  setFixedSize(428, 104);
  StartProgram = [](const QString& Program) { return QProcess::startDetached(Program, {}); };
  RenameFile = [](const QString& From, const QString& To) { return QFile::rename(From, To); };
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
  QFile::remove(NewPath()); // never finished: the old program was still in place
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

  // The newest version, checked before anything in the folder changes.
  Step(QStringLiteral("Новая версия программы"));
  TDataSet Max, Prog;
  for (TDataSet* D : {&Max, &Prog}) {
    D->SetConnection(FConnection);
    D->SetCommandType(cmdStoredProc);
    D->SetReadOnly(true);
  }
  Max.SetCommandText(QStringLiteral("CheckVersionMax;1"));
  Prog.SetCommandText(QStringLiteral("CheckVersionProg;1"));
  OpenWithParams(&Max);
  if (Max.IsEmpty()) throw Exception(QStringLiteral("В базе данных нет ни одной версии программы."));
  const QString Version = Max.FieldByName(QStringLiteral("MaxVersion"))->AsString();
  OpenWithParams(&Prog, {Version});
  const QByteArray Program =
      Prog.IsEmpty() ? QByteArray() : Prog.FieldByName(QStringLiteral("Programm"))->Value().toByteArray();
  if (Program.isEmpty())
    throw Exception(
        QStringLiteral("Версия %1 хранится без файла программы: обновление не выполнено.").arg(Version));
  QString Why;
  if (!VerifyProgramSignature(Program,
                              Prog.FieldByName(QStringLiteral("Signature"))->Value().toByteArray(),
                              FPublicKey, Why))
    throw Exception(QStringLiteral("Версия %1 не записана: %2").arg(Version, Why));
  pbDone->setValue(2);

  // Written whole under another name first.
  Step(QStringLiteral("Резервная копия программы"));
  {
    QFile New(NewPath());
    if (!New.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        New.write(Program) != Program.size() || !New.flush() ||
        !New.setPermissions(New.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser |
                            QFileDevice::ExeGroup | QFileDevice::ExeOther)) {
      const QString Error = New.errorString();
      New.close();
      QFile::remove(NewPath());
      throw Exception(QStringLiteral("Новая версия не записана в «%1»: %2.").arg(NewPath(), Error));
    }
  }
  if (!SyncFile(NewPath())) {
    QFile::remove(NewPath());
    throw Exception(QStringLiteral("Новая версия не записана на диск: «%1».").arg(NewPath()));
  }
  QFile::remove(BackupPath()); // the last update's
  // The old program may still be ending and holding its file.
  QDeadlineTimer Deadline(RenameTimeoutMs);
  while (QFileInfo::exists(ProgramPath()) && !RenameFile(ProgramPath(), BackupPath())) {
    if (Deadline.hasExpired()) {
      QFile::remove(NewPath());
      throw Exception(QStringLiteral("Старая программа «%1» не освободила свой файл за %2 с: "
                                     "закройте её и запустите обновление снова.")
                          .arg(ProgramPath())
                          .arg(RenameTimeoutMs / 1000));
    }
    QThread::msleep(100);
  }
  pbDone->setValue(3);

  Step(QStringLiteral("Запись новая версии программы и её запуск"));
  if (!RenameFile(NewPath(), ProgramPath())) {
    Recover();
    throw Exception(QStringLiteral("Новая версия не встала на место «%1»: прежняя программа "
                                   "возвращена.")
                        .arg(ProgramPath()));
  }
  SyncFolder(FFolder);
  StartProgram(ProgramPath());
  pbDone->setValue(4);
}

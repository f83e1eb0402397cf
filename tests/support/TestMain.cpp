// The main() of every test program: headless Qt, settings and user files in
// a folder of this process alone (ctest runs groups of cases side by side),
// emptied before each case (one case's search history or window sizes must
// not leak into the next), then GoogleTest.
#include "Secrets.h"
#include "TimeZone.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Empties the folders of settings and user files before each case.
class TFreshFolders : public ::testing::EmptyTestEventListener {
public:
  explicit TFreshFolders(QStringList Folders) : FFolders(std::move(Folders)) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    for (const QString& Path : FFolders) {
      QDir Folder(Path);
      Folder.removeRecursively();
      QDir().mkpath(Path);
      QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
  }

private:
  QStringList FFolders;
};

} // namespace

int main(int argc, char** argv) {
  ReadTimeZoneOnce();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir Home(QDir::tempPath() + QStringLiteral("/vx-test-XXXXXX"));
  QStringList Fresh;
  for (const char* Name :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString Path = Home.filePath(QString::fromLatin1(Name));
    if (qstrcmp(Name, "XDG_RUNTIME_DIR") != 0) Fresh << Path;
    QDir().mkpath(Path);
    QFile::setPermissions(Path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv(Name, Path.toUtf8());
  }
  // Not QStandardPaths' test mode: it sends every process to one shared
  // ~/.qttest folder, past the folders of this process set above.
  // The machine-wide settings too (the installed-programs entry): in a folder
  // of this process, also for the programs a test starts.
  const QString System = Home.filePath(QStringLiteral("system"));
  QDir().mkpath(System);
  Fresh << System;
  qputenv("VANTORIX_SYSTEM_SETTINGS", System.toUtf8());
  QApplication App(argc, argv);
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, System);
  // The cards' passwords are sealed with a key of this process, as the
  // program's are with the installation's.
  Secrets::SetKey(Secrets::LoadKeyFile(Home.filePath(QStringLiteral("test.key")), true));
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TFreshFolders(Fresh));
  return RUN_ALL_TESTS();
}

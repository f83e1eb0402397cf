/*
 * Names the program and loads Qt's texts before reading the settings, so that a failure's box can
 * already speak Russian.
 */
#include "ProgramStart.h"

#include "KovraDialog.h"
#include "Register.h"

#include <QCoreApplication>

bool StartInstallProgram(const QString& Name, TInstallSettings& Settings) {
  QCoreApplication::setApplicationName(Name);
  QCoreApplication::setOrganizationName(QStringLiteral("Quillon Studio"));
  InstallQtTranslations();
  const QString Why = LoadRegisterSettings(Settings);
  if (Why.isEmpty()) return true;
  ShowError(Why);
  return false;
}

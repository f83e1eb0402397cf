#pragma once

#include "Arguments.h"

#include <QString>
#include <exception>
#include <functional>

// The program's standard message boxes. Every box goes through one handler,
// which tests replace to answer for the user; with VANTORIX_AUTOANSWER=1 in
// the environment each box is written to standard error and answered OK.

/// One message box as it is about to be shown.
struct TMessage {
  QString Title;
  QString Text;
  bool Confirmation = false; // OK and Cancel with the exclamation icon; else OK with the error icon
  bool Information = false;  // OK with the information icon: news, not an error
};

/// Answers a box: true for OK.
using TMessageHandler = std::function<bool(const TMessage&)>;

/// Replaces the handler; returns the previous one. An empty handler restores the real boxes.
TMessageHandler SetMessageHandler(TMessageHandler Handler);

bool ConfirmWarning(const QString& Text);
bool ConfirmWarningFmt(const QString& Format, const TArgs& Args);
/// "Удалить «Name»?"
bool ConfirmDelete(const QString& Name);
bool ShowError(const QString& Text);
bool ShowErrorFmt(const QString& Format, const TArgs& Args);
/// News of work done ("Импорт выполнен…").
void ShowInformation(const QString& Text);

/// The standard error box for an error that reached the user interface.
void ShowException(const std::exception& Error);
/// Runs an action of the user interface; an error it raises is shown in the
/// standard error box and goes no further.
void Guard(const std::function<void()>& Action);

/// Loads Qt's own Russian texts (the distribution's translations), so that
/// standard buttons and dialogs speak the interface's language. False when
/// they are not installed.
bool InstallQtTranslations();

/// The program's message format: %d, %s, %m (money), %f, %x, %% with an
/// optional width and precision ("%5.2f"), arguments by position.
QString FormatText(const QString& Format, const TArgs& Args);

#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

/// An error that carries a message meant for the user. Errors travel as
/// exceptions up to the action that started the work, where the standard
/// error box shows the message.
class Exception : public std::exception {
public:
  /// Detail: what the engine said, for the log only, never shown; Field:
  /// the field (or column) at fault, where one is.
  explicit Exception(const QString& Message, const QString& Detail = QString(),
                     const QString& Field = QString());

  const QString& Message() const noexcept { return FMessage; }
  const QString& Detail() const noexcept { return FDetail; }
  const QString& Field() const noexcept { return FField; }
  const char* what() const noexcept override { return FUtf8.constData(); }

private:
  QString FMessage, FDetail, FField;
  QByteArray FUtf8;
};

/// A failure of the database or of the data-access layer.
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
};

/// Another user's transaction got in the way (a deadlock, a serialization
/// failure, a locked file): the work was undone and may simply be tried again.
class EDatabaseConflict : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

/// The server is up but refused the login (a wrong name or password, or no
/// right to connect).
class EDatabaseLogin : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

/// The statement ran out of the time it was given (a locked table, a
/// statement time-out): the database is busy, the work may be tried later.
class EDatabaseBusy : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

/// The connection to the server broke off (the server stopped, a standby
/// took over): the statement was not run and its transaction was undone. The
/// next action connects again, to whichever server accepts writes.
class EDatabaseLost : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
  /// What the user is told.
  static QString Text();
};

/// The database refused the statement for want of a right of the login.
class EDatabaseDenied : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

/// A database that was reached but cannot be used as it is (a damaged,
/// empty or read-only file, a server set up so that search cannot work):
/// the message says why and what to do; nothing was changed.
class EDatabaseRefused : public EDatabaseError {
public:
  using EDatabaseError::EDatabaseError;
};

/// A value that cannot be turned into the type asked for.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

/// A variant of a type that the operation does not support.
class EVariantError : public Exception {
public:
  using Exception::Exception;
};

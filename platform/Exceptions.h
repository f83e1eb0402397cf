#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

/// An error that carries a message meant for the user. Errors travel as
/// exceptions up to the action that started the work, where the standard
/// error box shows the message.
class Exception : public std::exception {
public:
  explicit Exception(const QString& Message);

  const QString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.constData(); }

private:
  QString FMessage;
  QByteArray FUtf8;
};

/// A failure of the database or of the data-access layer.
class EDatabaseError : public Exception {
public:
  using Exception::Exception;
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

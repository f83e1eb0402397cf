#pragma once

#include <QList>

/// What the catalogues may not delete: a row of Table (key Key) while When
/// holds of it (written of the row as OLD), refused with Message. The
/// database enforces them by triggers (schema version 5); CheckDelete asks
/// them before anyone is asked to confirm.
struct TDeleteRule {
  const char* Table;
  const char* Key;
  const char* When;
  const char* Message;
};

const QList<TDeleteRule>& DeleteRules();

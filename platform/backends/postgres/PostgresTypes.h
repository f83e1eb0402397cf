#pragma once

#include "BackEnd.h"

/// PostgreSQL's built-in types as the register uses them: by type number,
/// the field type, how a value is held, and the declared type for a modifier.
struct TPostgresType {
  int Oid;
  TFieldType Type;
  TStorage Storage;
  const char* Declared; // "%1" takes the size from the type modifier
};

/// The type of that number; nullptr for a type the register does not use.
const TPostgresType* PostgresType(int Oid);
/// The declared type ("varchar(30)") of a result column of that type and modifier.
QString PostgresDeclared(int Oid, int Modifier);

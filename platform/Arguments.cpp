/*
 * Lists the kinds a parameter can take; vtInt64, vtWideChar and pointers yield false.
 */
#include "Arguments.h"

bool TArg::Bindable() const {
  switch (FKind) {
  case vtInteger:
  case vtBoolean:
  case vtChar:
  case vtExtended:
  case vtString:
  case vtAnsiString:
  case vtCurrency:
  case vtVariant:
  case vtUnicodeString:
    return true;
  default:
    return false;
  }
}

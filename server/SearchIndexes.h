#pragma once

#include "BackEnd.h"

#include <QList>

/// The text indexes of the search: entries (their numbers), devices (name,
/// number, network name), workplaces (name, other names, telephone) and
/// departments (name, other names). Built by schema version 6, used by
/// GridSearch.
struct TSearchIndexes {
  TTextIndex Entries, Devices, Workplaces, Departments;
};
const TSearchIndexes& SearchIndexes();

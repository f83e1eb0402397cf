#pragma once

#include <QString>

namespace BrowseSql {
/// The entries of a model (bound: the model's key) with their place, supplier
/// and document, in the order of their places: what the models tab lists.
QString ModelSet();
} // namespace BrowseSql

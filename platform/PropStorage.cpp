#include "PropStorage.h"

#include <QSettings>

void TPropStorage::Add(const QString& Name, std::function<QVariant()> Get,
                       std::function<void(const QVariant&)> Set) {
  FProperties.append({Name, std::move(Get), std::move(Set)});
}

void TPropStorage::Restore() {
  QSettings S(QStringLiteral("Quillon Studio"), QStringLiteral("Vantorix"));
  S.beginGroup(FSection);
  for (const TProperty& P : std::as_const(FProperties))
    if (S.contains(P.Name)) P.Set(S.value(P.Name));
  FRestored = true;
  FSaved = false;
}

void TPropStorage::Save() {
  QSettings S(QStringLiteral("Quillon Studio"), QStringLiteral("Vantorix"));
  S.beginGroup(FSection);
  for (const TProperty& P : std::as_const(FProperties))
    S.setValue(P.Name, P.Get());
  FSaved = true;
}

void TPropStorage::SaveIfNeeded() {
  if (FRestored && !FSaved) Save();
}

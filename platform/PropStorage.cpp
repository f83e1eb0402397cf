/*
 * Keeps a list of getter and setter pairs and moves their values between a form and one group of
 * the user's QSettings. Values are added first, as restoring and saving walk just what the list
 * holds by then.
 */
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
  // A restore starts a new round, so SaveIfNeeded writes again even after an earlier save.
  FSaved = false;
}

void TPropStorage::Save() {
  QSettings S(QStringLiteral("Quillon Studio"), QStringLiteral("Vantorix"));
  S.beginGroup(FSection);
  for (const TProperty& P : std::as_const(FProperties)) {
    const QVariant V = P.Get();
    // QSettings writes an empty list or nothing as "@Invalid()": an absent
    // key says the same and restores the same (nothing).
    if (!V.isValid() || (V.metaType().id() == QMetaType::QStringList && V.toStringList().isEmpty()))
      S.remove(P.Name);
    else
      S.setValue(P.Name, V);
  }
  FSaved = true;
}

void TPropStorage::SaveIfNeeded() {
  if (FRestored && !FSaved) Save();
}

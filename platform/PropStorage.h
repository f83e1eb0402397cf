#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

/// A form's per-user settings: named values kept in one section of the
/// user's settings (organisation "Quillon Studio", application "Vantorix"),
/// restored before the form's show handler and saved when it closes.
class TPropStorage {
public:
  explicit TPropStorage(const QString& Section) : FSection(Section) {}

  const QString& Section() const { return FSection; }
  void SetSection(const QString& Section) { FSection = Section; }
  /// A value: how to read it from the form and how to give it back.
  void Add(const QString& Name, std::function<QVariant()> Get,
           std::function<void(const QVariant&)> Set);

  /// Gives the stored values back; values never stored are left alone.
  void Restore();
  /// Writes the values.
  void Save();
  /// Saves unless nothing was restored or it was saved after the last restore
  /// (what a form does when it is destroyed).
  void SaveIfNeeded();

private:
  struct TProperty {
    QString Name;
    std::function<QVariant()> Get;
    std::function<void(const QVariant&)> Set;
  };
  QString FSection;
  QList<TProperty> FProperties;
  bool FRestored = false;
  bool FSaved = false;
};

#pragma once

#include "PropStorage.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class TDBGrid;
class TDataSet;
class TDataSource;
class TField;

/// The base of the find dialogs: the user types part of a name, every change
/// re-runs the search procedure, and "Выбрать" writes the hit's key into a
/// field of the caller's record. The empty box shows a grey hint; the last
/// 16 texts that led to a choice are kept per user.
class TBASEFindDG : public QDialog {
  Q_OBJECT
public:
  /// Builds the dialog with its hint text and history section, and sets the target field.
  TBASEFindDG(const QString& Hint, const QString& Section, TField* Field = nullptr,
              QWidget* Parent = nullptr);
  ~TBASEFindDG() override;

  QComboBox* edFind;
  TDBGrid* grList;
  TDataSource* dsFind;
  TDataSet* taFind;
  QPushButton* btBack;
  QPushButton* btExit;
  QPushButton* btInsert;

  /// The field that receives the chosen key (none allowed).
  TField* FieldUpdate() const { return FFieldUpdate; }
  void SetFieldUpdate(TField* Field) { FFieldUpdate = Field; }
  /// The hint text shown while the box is empty.
  const QString& EditEpty() const { return FEditEpty; }
  bool Visual() const { return FVisual; }
  void SetVisual(bool Value);
  /// The search history, oldest first.
  QStringList History() const;

  /// Reopens the search with the box's text, blanks trimmed.
  void RefreshFind();
  /// Shows the dialog for the field; true when a hit was chosen (it stays current in taFind).
  bool RunFor(TField* Field);

protected:
  /// Sets the procedure of the search ("FindKind;1") and the width of the Name field.
  void SetSearch(const QString& Procedure, int NameSize, int NameWidth);
  void showEvent(QShowEvent* Event) override;
  void done(int Result) override;
  virtual void InsertClicked() {}
  /// Runs before "Выбрать" writes the chosen key.
  virtual void BeforeChoose() {}

private:
  void TextChanged();
  void Choose();
  void SetTextColour(bool Hint);

  QString FEditEpty;
  TField* FFieldUpdate = nullptr;
  bool FVisual = true;
  bool FLoading = true;
  bool FChanging = false;
  bool FPicked = false; // the text was picked from the history, not typed
  QString FTyped;       // the text as the user last typed it
  TPropStorage storFind;
};

/*
 * Shows the recorded changes of one database row in a modal grid and offers that view as an item
 * in the menu of another grid. The item looks up the key and the name in the grid's current row
 * when it is used and hands them to ShowHistory, which builds the dialog and runs it. The dialog
 * reads once, in its constructor, so seeing later changes takes a new dialog.
 */
#include "dgHistory.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "QuickFilter.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

THistoryDG::THistoryDG(const QString& Table, const QVariant& Key, const QString& Name,
                       QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                          Qt::WindowMaximizeButtonHint),
      taHistory(ProcedureDataSet(this, "taHistory", "ObjectHistory")),
      dsHistory(new TDataSource(this)), grHistory(new TDBGrid(this)) {
  setObjectName(QStringLiteral("HistoryDG"));
  setWindowTitle(QStringLiteral("История: ") + Name);
  resize(760, 420);
  dsHistory->SetDataSet(taHistory);
  // Must be assigned before the OpenWithParams that ends the constructor, the only open there is.
  taHistory->AfterOpen = [](TDataSet* D) {
    D->FieldByName(QStringLiteral("ChgTime"))->SetDisplayFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
  };
  grHistory->setObjectName(QStringLiteral("grHistory"));
  grHistory->SetDataSource(dsHistory);
  grHistory->SetColumns({{QStringLiteral("ChgTime"), QStringLiteral("Когда"), 110},
                         {QStringLiteral("ChgUser"), QStringLiteral("Кто"), 100},
                         {QStringLiteral("Action"), QStringLiteral("Действие"), 80},
                         {QStringLiteral("Field"), QStringLiteral("Поле"), 150},
                         {QStringLiteral("Old"), QStringLiteral("Было"), 150},
                         {QStringLiteral("New"), QStringLiteral("Стало"), 150}});
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  Buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(grHistory, 1);
  AddQuickFilter(grHistory);
  Layout->addWidget(Buttons);
  // Not guarded here: an exception leaves the constructor and reaches the Guard in ShowHistory, so
  // no dialog appears. The key goes as text, 42 as "42", which lets one parameter serve keys of
  // different types.
  OpenWithParams(taHistory, {Table, Key.toString()});
}

void ShowHistory(QWidget* Parent, const QString& Table, const QVariant& Key, const QString& Name) {
  Guard([&] {
    THistoryDG Dialog(Table, Key, Name, Parent);
    Dialog.exec();
  });
}

// The action belongs to the grid and is destroyed with it. The lambdas outlive this call, so they
// hold copies of the table and field names.
QAction* AddHistoryAction(TDBGrid* Grid, const QString& Table, const QString& KeyField,
                          const QString& NameField) {
  auto* Action = new QAction(QStringLiteral("История"), Grid);
  Action->setObjectName(QStringLiteral("acGridHistory"));
  // The grid's data set as it is when asked: a list may be given another.
  auto Rows = [Grid]() -> TDataSet* {
    TDataSet* D = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
    return D && HasRecords(D) ? D : nullptr;
  };
  auto Key = [=]() -> QVariant {
    TDataSet* D = Rows();
    return D ? D->FieldByName(KeyField)->Value() : QVariant();
  };
  // The key is read again at the click instead of being kept from the enabling check. A valid key
  // implies that Rows found a data set with records, which is why its second call is used without
  // a test.
  QObject::connect(Action, &QAction::triggered, Grid, [=] {
    const QVariant K = Key();
    if (K.isValid() && !K.isNull())
      ShowHistory(Grid->window(), Table, K, Rows()->FieldByName(NameField)->AsString());
  });
  // Having no data source, no data set, no records or a Null key all come out as an unusable key
  // and disable the item.
  Grid->AddMenuAction(Action, [=] {
    const QVariant K = Key();
    Action->setEnabled(K.isValid() && !K.isNull());
  });
  return Action;
}

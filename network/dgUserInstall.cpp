/*
 * Shows the configuration sheet of one user card in a read-only grid and prints it. Run loads the
 * lines for the card; if there are none, a stored procedure makes them and they are loaded again
 * before the dialog opens. Print takes the card from the loaded lines, not from Run's argument.
 */
#include "dgUserInstall.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "KovraReports.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QToolButton>

// taUser is a second name for the base list's dataset, not another dataset: what is opened through
// it is what taList holds.
TUserInstallDG::TUserInstallDG()
    : taUser(taList), spInsert(ProcedureDataSet(this, "spInsert", "UserInstallInsert", false)),
      btPrint(new QToolButton(this)) {
  setObjectName(QStringLiteral("UserInstallDG"));
  setWindowTitle(QStringLiteral("Настройка компьютера"));
  SetList(QStringLiteral("taUser"), QStringLiteral("GridUserInstall;1"), cmdStoredProc);
  TDBGridColumn Done(QStringLiteral("Done"), QString(), 24, Qt::AlignCenter, true);
  Done.CheckMark = true;
  grList->SetColumns({{QStringLiteral("Name"), QString(), 234}, Done});
  grList->SetShowTitles(false);
  grList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grList->horizontalHeader()->setSectionsMovable(true);
  // The headings are shaded.
  grList->OnCellStyle = [this](int Row, int, QStyleOptionViewItem& Option) {
    if (!taUser->Active()) return;
    // RowValue reads the row being painted; the field's own value would be that of the current row
    // and shade all rows alike.
    if (taUser->RowValue(Row, taUser->FieldByName(QStringLiteral("Title"))->Index()).toBool())
      Option.backgroundBrush = palette().brush(QPalette::Mid);
  };
  btPrint->setObjectName(QStringLiteral("btPrint"));
  btPrint->setIcon(ToolBarIcon(Img::Print));
  btPrint->setToolTip(QStringLiteral("Печать"));
  btPrint->setFixedSize(30, 30);
  ButtonBar()->insertWidget(0, btPrint);
  btBack->hide();
  // The sheet is shown, not edited, here.
  for (QWidget* W : {static_cast<QWidget*>(btInsert), static_cast<QWidget*>(btEdit),
                     static_cast<QWidget*>(btDelete), static_cast<QWidget*>(btFind)})
    W->hide();
  connect(btPrint, &QToolButton::clicked, this, [this] { Guard([&] { Print(); }); });
  resize(498, 440);
}

TUserInstallDG* TUserInstallDG::Instance() {
  return SingleDialog<TUserInstallDG>();
}

int TUserInstallDG::Run(int ID) {
  TUserInstallDG* D = Instance();
  D->RefreshInstall(ID);
  // Emptiness is tested once: if the procedure adds no lines, the dialog opens with an empty grid.
  if (D->taUser->IsEmpty()) D->InsertInstall(ID);
  return D->exec();
}

// The procedure writes in the database and the open rows know nothing of it, hence the second
// load.
void TUserInstallDG::InsertInstall(int ID) {
  ExecWithParams(spInsert, {ID});
  RefreshInstall(ID);
}

void TUserInstallDG::RefreshInstall(int ID) {
  OpenWithParams(taUser, {ID});
}

// Always on the report server's full host name; a sheet without lines has no
// card to name, and the address then ends with "=".
void TUserInstallDG::Print() {
  const QString User =
      HasRecords(taUser) ? QString::number(taUser->FieldByName(QStringLiteral("User"))->AsInteger())
                         : QString();
  // For card 57 the text is "user.install&rs:Command=Render&User=57".
  ViewReport(QStringLiteral("user.install&rs:Command=Render&User=") + User, true);
}

/*
 * Edits one department in a dialog and searches departments on behalf of a field.
 * TDepartmentEditDG::Run opens the row by its key, or appends one, and shows the dialog, whose
 * controls are bound to the fields of that row. The search button hands DprtIdHigher to
 * TDepartmentFindDG, the same field that the cbHight box is bound to, so the higher department can
 * be set either way.
 */
#include "dgDepartmentEdit.h"
#include "FindHints.h"

#include "DBControls.h"
#include "DataSet.h"
#include "DialogRegistry.h"
#include "Exceptions.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "dmLookUpData.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

TDepartmentEditDG::TDepartmentEditDG()
    : cbHight(new TDBLookupComboBox(this)), btFind(new QToolButton(this)),
      edName(new TDBEdit(this)), edSynonym(new TDBEdit(this)) {
  setObjectName(QStringLiteral("DepartmentEditDG"));
  setWindowTitle(QStringLiteral("Подразделение"));
  taData->SetCommandText(
      QStringLiteral(R"(SELECT * FROM "Department" WHERE "IdDepartment" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftInteger);
  taData->SetUpdateTable(QStringLiteral("Department"), QStringLiteral("IdDepartment"));
  // Runs before the row is stored, and the exception stops the post: department 5 with 5 as its
  // higher one is refused. With a null on either side the test is skipped, which lets pass a
  // top-level department and a new one that has no key yet.
  taData->BeforePost = [](TDataSet* D) {
    TField* Higher = D->FieldByName(QStringLiteral("DprtIdHigher"));
    TField* Own = D->FieldByName(QStringLiteral("IdDepartment"));
    if (!Higher->IsNull() && !Own->IsNull() && Higher->AsInteger() == Own->AsInteger())
      throw Exception(QStringLiteral("Нельзя назначать вышестояшим это подразделение."));
  };

  cbHight->setObjectName(QStringLiteral("cbHight"));
  cbHight->SetAllowTyping(true);
  // Clearing has to be possible, since a null DprtIdHigher is what makes a department top-level.
  cbHight->SetDeleteClears(true);
  cbHight->setToolTip(QStringLiteral("DEL — нет выше стоящего"));
  btFind->setObjectName(QStringLiteral("btFind"));
  btFind->setIcon(ToolBarIcon(Img::Find));
  btFind->setToolTip(QStringLiteral("Поиск"));
  edName->setObjectName(QStringLiteral("edName"));
  edSynonym->setObjectName(QStringLiteral("edSynonym"));
  Controls()->addWidget(Caption(QStringLiteral("Вышестоящее подразделение:"), "DprtIdHigher"), 0, 0,
                        1, 2);
  Controls()->addWidget(cbHight, 1, 0);
  Controls()->addWidget(btFind, 1, 1);
  Controls()->addWidget(Caption(QStringLiteral("Наименование"), "DprtName"), 2, 0, 1, 2);
  Controls()->addWidget(edName, 3, 0, 1, 2);
  Controls()->addWidget(Caption(QStringLiteral("Дополнительные названия для поиска"), "Synonym"), 4,
                        0, 1, 2);
  Controls()->addWidget(edSynonym, 5, 0, 1, 2);
  Controls()->setColumnStretch(0, 1);
  resize(420, 230);

  cbHight->SetDataSource(dsData);
  cbHight->SetDataField(QStringLiteral("DprtIdHigher"));
  cbHight->SetListSource(dmLookUp->dsDepart, QStringLiteral("ID"), QStringLiteral("Name"));
  edName->SetDataSource(dsData);
  edName->SetDataField(QStringLiteral("DprtName"));
  edSynonym->SetDataSource(dsData);
  edSynonym->SetDataField(QStringLiteral("Synonym"));
  connect(btFind, &QToolButton::clicked, this, [this] {
    Guard([&] { TDepartmentFindDG::Run(taData->FieldByName(QStringLiteral("DprtIdHigher"))); });
  });
}

TDepartmentEditDG* TDepartmentEditDG::Instance() {
  return SingleDialog<TDepartmentEditDG>();
}

// Reopens the list behind cbHight, then the row itself; when no row has the key Dprt, one is
// appended. Higher matters only for such a new row, so an existing department keeps its place
// until the user changes it.
bool TDepartmentEditDG::Run(int Dprt, int Higher) {
  TDepartmentEditDG* D = Instance();
  OpenWithParams(dmLookUp->taDepart);
  OpenWithParams(D->taData, {Dprt});
  if (D->taData->IsEmpty()) {
    D->taData->Append();
    // No higher department is a top-level one.
    if (Higher > 0) D->taData->FieldByName(QStringLiteral("DprtIdHigher"))->SetValue(Higher);
  }
  return D->ShowModal();
}

TDepartmentFindDG::TDepartmentFindDG()
    : TBASEFindDG(QString::fromUtf8(FindHints::Department), QStringLiteral("Department.Find")) {
  setObjectName(QStringLiteral("DepartmentFindDG"));
  SetSearch(QStringLiteral("FindDepartment;1"), 50, 200);
}

TDepartmentFindDG* TDepartmentFindDG::Instance() {
  return SingleDialog<TDepartmentFindDG>();
}

bool TDepartmentFindDG::Run(TField* Field) {
  return Instance()->RunFor(Field);
}

/*
 * Edits or creates a workplace and searches for one. The editor binds its controls to a single
 * Workplace row, takes the department and user choices from the shared lookup lists, and starts a
 * new row when the requested key finds none. The search dialog hands the chosen workplace to a
 * field given by the caller and can open the editor to add one. Run opens the lookup lists and the
 * row before it shows the window, because the constructor only wires them together.
 */
#include "dgWorkplaceEdit.h"
#include "FindHints.h"

#include "DBControls.h"
#include "DataSet.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "dgDepartmentEdit.h"
#include "dmLookUpData.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

TWorkplaceEditDG::TWorkplaceEditDG()
    : lcHigher(new TDBLookupComboBox(this)), btFind(new QToolButton(this)),
      edName(new TDBEdit(this)), edSynonym(new TDBEdit(this)), lcUser(new TDBLookupComboBox(this)),
      edPhone(new TDBEdit(this)) {
  setObjectName(QStringLiteral("WorkplaceEditDG"));
  setWindowTitle(QStringLiteral("Рабочее место"));
  taData->SetCommandText(QStringLiteral(R"(SELECT * FROM "Workplace" WHERE "IdWorkplace" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftInteger);
  taData->SetUpdateTable(QStringLiteral("Workplace"), QStringLiteral("IdWorkplace"));

  lcHigher->setObjectName(QStringLiteral("lcHigher"));
  btFind->setObjectName(QStringLiteral("btFind"));
  btFind->setIcon(ToolBarIcon(Img::Find));
  btFind->setToolTip(QStringLiteral("Поиск"));
  edName->setObjectName(QStringLiteral("edName"));
  edSynonym->setObjectName(QStringLiteral("edSynonym"));
  lcUser->setObjectName(QStringLiteral("lcUser"));
  lcUser->SetDeleteClears(true);
  edPhone->setObjectName(QStringLiteral("edPhone"));
  edPhone->setMaximumWidth(120);
  Controls()->addWidget(Caption(QStringLiteral("Подразделение:"), "WrkpIdDepartment"), 0, 0, 1, 2);
  Controls()->addWidget(lcHigher, 1, 0);
  Controls()->addWidget(btFind, 1, 1);
  Controls()->addWidget(Caption(QStringLiteral("Наименование"), "WrkpName"), 2, 0, 1, 2);
  Controls()->addWidget(edName, 3, 0, 1, 2);
  Controls()->addWidget(Caption(QStringLiteral("Дополнительные названия для поиска"), "Synonym"), 4,
                        0, 1, 2);
  Controls()->addWidget(edSynonym, 5, 0, 1, 2);
  Controls()->addWidget(Caption(QStringLiteral("Пользователь"), "User"), 6, 0, 1, 2);
  Controls()->addWidget(lcUser, 7, 0, 1, 2);
  Controls()->addWidget(Caption(QStringLiteral("Телефон"), "Phone"), 8, 0, 1, 2);
  Controls()->addWidget(edPhone, 9, 0, 1, 2);
  Controls()->setColumnStretch(0, 1);
  resize(420, 330);

  // The lists belong to dmLookUp and are not opened here; Run does that. Each box stores the
  // list's ID in its own field and shows the text column to the user.
  lcHigher->SetDataSource(dsData);
  lcHigher->SetDataField(QStringLiteral("WrkpIdDepartment"));
  lcHigher->SetListSource(dmLookUp->dsDepart, QStringLiteral("ID"), QStringLiteral("Name"));
  edName->SetDataSource(dsData);
  edName->SetDataField(QStringLiteral("WrkpName"));
  edSynonym->SetDataSource(dsData);
  edSynonym->SetDataField(QStringLiteral("Synonym"));
  lcUser->SetDataSource(dsData);
  lcUser->SetDataField(QStringLiteral("User"));
  lcUser->SetListSource(dmLookUp->dsUser, QStringLiteral("ID"), QStringLiteral("DisplayLookup"));
  edPhone->SetDataSource(dsData);
  edPhone->SetDataField(QStringLiteral("Phone"));
  // The search gets the very field lcHigher is bound to, so a department found there and one
  // picked in the box end up in the same place.
  connect(btFind, &QToolButton::clicked, this, [this] {
    Guard([&] { TDepartmentFindDG::Run(taData->FieldByName(QStringLiteral("WrkpIdDepartment"))); });
  });
}

TWorkplaceEditDG* TWorkplaceEditDG::Instance() {
  return SingleDialog<TWorkplaceEditDG>();
}

bool TWorkplaceEditDG::Run(int Work, int Dprt) {
  TWorkplaceEditDG* D = Instance();
  // The dialog object is reused, so both lists are read anew for each run and include departments
  // and users added since the last one.
  OpenWithParams(dmLookUp->taDepart);
  OpenWithParams(dmLookUp->taUser);
  OpenWithParams(D->taData, {Work});
  // Run(-1, 5) finds no row and appends one with department 5 already filled in. Run(12, 5) with
  // an existing row 12 edits that row and ignores the 5.
  if (D->taData->IsEmpty()) {
    D->taData->Append();
    // Department 0 is none: the box shows none and the user chooses one.
    if (Dprt > 0) D->taData->FieldByName(QStringLiteral("WrkpIdDepartment"))->SetValue(Dprt);
  }
  // taData is left open afterwards, because a caller may read the key of the saved row from it.
  return D->ShowModal();
}

TWorkplaceFindDG::TWorkplaceFindDG()
    : TBASEFindDG(QString::fromUtf8(FindHints::Workplace), QStringLiteral("Workplace.Find")) {
  setObjectName(QStringLiteral("WorkplaceFindDG"));
  SetSearch(QStringLiteral("FindWorkplace;1"), 250, 300);
  btInsert->show();
}

TWorkplaceFindDG* TWorkplaceFindDG::Instance() {
  return SingleDialog<TWorkplaceFindDG>();
}

bool TWorkplaceFindDG::Run(TField* Field) {
  return Instance()->RunFor(Field);
}

void TWorkplaceFindDG::InsertClicked() {
  // Key -1 asks for a new workplace and department 0 leaves the choice to the user. The search is
  // repeated only after a save, so cancelling keeps the found rows as they were.
  if (TWorkplaceEditDG::Run(-1, 0)) RefreshFind();
}

/*
 * Edits one row of the Kind table: its class letter, full name and short name. Run opens the row
 * by key and, when there is none, begins a record in the class the caller is working with. The
 * controls are bound to dsData, and callers read the saved key and class from taData afterwards.
 */
#include "dgKindEdit.h"

#include "DBControls.h"
#include "DataSet.h"
#include "DialogRegistry.h"
#include "KindClass.h"
#include "KovraADO.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TKindEditDG::TKindEditDG()
    : cbType(new TDBComboBox(this)), edName(new TDBEdit(this)), edShort(new TDBEdit(this)) {
  setObjectName(QStringLiteral("KindEditDG"));
  setWindowTitle(QStringLiteral("Тип"));
  taData->SetCommandText(QStringLiteral(R"(SELECT * FROM "Kind" WHERE "IdKind" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftSmallint);
  // The key is not typed by the user, so it is read-only and has no box.
  taData->AddField(QStringLiteral("IdKind"), ftSmallint)->SetReadOnly(true);
  taData->AddField(QStringLiteral("KindType"), ftFixedChar, 1);
  taData->AddField(QStringLiteral("KindName"), ftString, 30);
  taData->AddField(QStringLiteral("ShortName"), ftString, 20);
  taData->SetUpdateTable(QStringLiteral("Kind"), QStringLiteral("IdKind"));

  cbType->setObjectName(QStringLiteral("cbType"));
  // Texts and values are matched by position: the user sees the text, the field stores the class
  // letter.
  cbType->SetItems(KindClass::PickerTexts(), KindClass::PickerValues());
  edName->setObjectName(QStringLiteral("edName"));
  edShort->setObjectName(QStringLiteral("edShort"));
  Controls()->addWidget(Caption(QStringLiteral("Вид"), "KindType"), 0, 0);
  Controls()->addWidget(cbType, 0, 1);
  Controls()->addWidget(Caption(QStringLiteral("Наименование"), "KindName"), 1, 0);
  Controls()->addWidget(edName, 1, 1);
  Controls()->addWidget(Caption(QStringLiteral("Кратко"), "ShortName"), 2, 0);
  Controls()->addWidget(edShort, 2, 1);
  setTabOrder(cbType, edName);
  setTabOrder(edName, edShort);
  setTabOrder(edShort, btSave);
  cbType->SetDataSource(dsData);
  cbType->SetDataField(QStringLiteral("KindType"));
  edName->SetDataSource(dsData);
  edName->SetDataField(QStringLiteral("KindName"));
  edShort->SetDataSource(dsData);
  edShort->SetDataField(QStringLiteral("ShortName"));
  resize(360, 160);
}

TKindEditDG* TKindEditDG::Instance() {
  return SingleDialog<TKindEditDG>();
}

bool TKindEditDG::Run(int ID, const QString& Kind) {
  TKindEditDG* D = Instance();
  OpenWithParams(D->taData, {ID});
  if (D->taData->IsEmpty()) {
    D->taData->Insert();
    // Only a new kind takes the caller's class; an existing one keeps its stored class whatever
    // Kind says.
    D->taData->FieldByName(QStringLiteral("KindType"))->SetValue(Kind);
  }
  // The class is already filled in, so typing starts at the name.
  D->edName->setFocus();
  return D->ShowModal();
}

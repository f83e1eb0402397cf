/*
 * Edits one device in a dialog, and searches devices in another. TDeviceEditDG::Run opens the row
 * or appends one, uses dmChain to get from device or workplace to the department, and limits the
 * workplace list in dmLookUp to it before the dialog is shown. FindWorkplace and KindCatalogue
 * pass a field to another dialog and then renew the list behind the matching box. The department
 * is a state of dmChain, so SetDevice or SetWorkplace has to come before Department() is read.
 */
#include "dgDeviceEdit.h"
#include "FindHints.h"

#include "DBControls.h"
#include "DBMemo.h"
#include "DataSet.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "dgKindList.h"
#include "dgWorkplaceEdit.h"
#include "dmChainData.h"
#include "dmLookUpData.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QFrame* Line(QWidget* Parent) {
  auto* L = new QFrame(Parent);
  L->setFrameShape(QFrame::HLine);
  L->setFrameShadow(QFrame::Sunken);
  return L;
}

} // namespace

TDeviceEditDG::TDeviceEditDG()
    : lcWork(new TDBLookupComboBox(this)), btFind(new QToolButton(this)),
      lcKind(new TDBLookupComboBox(this)), btKind(new QToolButton(this)), edName(new TDBEdit(this)),
      edNumb(new TDBEdit(this)), edDepr(new TDBEdit(this)), edDomain(new TDBEdit(this)),
      cbUsed(new TDBComboBox(this)),
      cbPreventionNeed(new TDBCheckBox(QStringLiteral("Профилактика нужна"), this)),
      edPrevention(new TDBDateEdit(this)),
      cbPreventionExpress(new TDBCheckBox(QStringLiteral("Срочно"), this)),
      cbReport(new TDBCheckBox(QStringLiteral("Отчёт"), this)), moDescription(new TDBMemo(this)) {
  setObjectName(QStringLiteral("DeviceEditDG"));
  setWindowTitle(QStringLiteral("Устройство"));
  taData->SetCommandText(QStringLiteral(R"(SELECT * FROM "DeviceUnit" WHERE "IdDevice" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftInteger);
  taData->SetUpdateTable(QStringLiteral("DeviceUnit"), QStringLiteral("IdDevice"));

  const struct {
    QWidget* Control;
    const char* Name;
  } Names[] = {{lcWork, "lcWork"},
               {btFind, "btFind"},
               {lcKind, "lcKind"},
               {btKind, "btKind"},
               {edName, "edName"},
               {edNumb, "edNumb"},
               {edDepr, "edDepr"},
               {edDomain, "edDomain"},
               {cbUsed, "cbUsed"},
               {cbPreventionNeed, "cbPreventionNeed"},
               {edPrevention, "edPrevention"},
               {cbPreventionExpress, "cbPreventionExpress"},
               {cbReport, "cbReport"},
               {moDescription, "moDescription"}};
  for (const auto& N : Names)
    N.Control->setObjectName(QLatin1String(N.Name));
  btFind->setIcon(ToolBarIcon(Img::Find));
  btFind->setToolTip(QStringLiteral("Поиск"));
  btKind->setIcon(ToolBarIcon(Img::Catalogues));
  btKind->setToolTip(QStringLiteral("Справочник типов"));
  // Puts the tick box to the right of its text, on the side of the date in the same grid row.
  cbPreventionNeed->setLayoutDirection(Qt::RightToLeft);
  // Texts and stored numbers pair up by position: the second text is stored in Used as 2, the last
  // as -1. Both lists must keep the same length and order, and Run relies on 1 being the state of
  // a device in use.
  cbUsed->SetItems({QStringLiteral("Используется"), QStringLiteral("Хранится"),
                    QStringLiteral("Восстановление"), QStringLiteral("Новый компьютер"),
                    QStringLiteral("Не используется")},
                   {1, 2, 3, 4, -1});

  QGridLayout* G = Controls();
  G->addWidget(Caption(QStringLiteral("Рабочее место"), "DevcIdWorkplace"), 0, 0, 1, 4);
  G->addWidget(lcWork, 1, 0, 1, 3);
  G->addWidget(btFind, 1, 3);
  G->addWidget(Caption(QStringLiteral("Наименование"), "DevcName"), 2, 0, 1, 4);
  G->addWidget(lcKind, 3, 0, 1, 3);
  G->addWidget(btKind, 3, 3);
  G->addWidget(edName, 4, 0, 1, 4);
  G->addWidget(Caption(QStringLiteral("Номер"), "DevcNumber"), 5, 0);
  G->addWidget(edNumb, 5, 1);
  G->addWidget(Caption(QStringLiteral("Списание"), "Depreciation"), 5, 2);
  G->addWidget(edDepr, 5, 3);
  G->addWidget(Caption(QStringLiteral("Доменное имя"), "Domain"), 6, 0);
  G->addWidget(edDomain, 6, 1);
  G->addWidget(cbUsed, 6, 2, 1, 2);
  G->addWidget(Line(this), 7, 0, 1, 4);
  G->addWidget(cbPreventionNeed, 8, 0, 1, 2);
  G->addWidget(Caption(QStringLiteral("Проведена"), "Prevention"), 8, 2);
  G->addWidget(edPrevention, 8, 3);
  G->addWidget(cbPreventionExpress, 9, 3);
  G->addWidget(Line(this), 10, 0, 1, 4);
  G->addWidget(Caption(QStringLiteral("Описание"), "DevcDescription"), 11, 0, 1, 3);
  G->addWidget(cbReport, 11, 3, Qt::AlignRight);
  G->addWidget(moDescription, 12, 0, 1, 4);
  G->setColumnStretch(1, 1);
  G->setColumnStretch(3, 1);
  resize(470, 470);

  // Each control here is tied to one field of the row that Run opens. A new bound control needs an
  // entry here as well as one in Names.
  const struct {
    QWidget* Control;
    const char* Field;
  } Bound[] = {{lcWork, "DevcIdWorkplace"},
               {lcKind, "DevcIdKind"},
               {edName, "DevcName"},
               {edNumb, "DevcNumber"},
               {edDepr, "Depreciation"},
               {edDomain, "Domain"},
               {cbUsed, "Used"},
               {cbPreventionNeed, "PreventionNeed"},
               {edPrevention, "Prevention"},
               {cbPreventionExpress, "PreventionExpress"},
               {cbReport, "DevcPrinting"},
               {moDescription, "DevcDescription"}};
  for (const auto& B : Bound)
    BindControl(B.Control, dsData, QLatin1String(B.Field));
  // What the two boxes offer is not fixed here: SetWorkplace and SetKindType on dmLookUp decide
  // it, at each Run and after a search or a visit to the catalogue.
  lcWork->SetListSource(dmLookUp->dsWork, QStringLiteral("ID"), QStringLiteral("Name"));
  lcKind->SetListSource(dmLookUp->dsKind, QStringLiteral("ID"), QStringLiteral("Name"));
  connect(btFind, &QToolButton::clicked, this, [this] { Guard([&] { FindWorkplace(); }); });
  connect(btKind, &QToolButton::clicked, this, [this] { Guard([&] { KindCatalogue(); }); });
}

TDeviceEditDG* TDeviceEditDG::Instance() {
  return SingleDialog<TDeviceEditDG>();
}

// For an existing device the department is found from the device. When no row has the key, Place
// is the starting point instead, and the new row gets its workplace and state before the dialog
// opens, so the user sees both filled in.
bool TDeviceEditDG::Run(int Device, int Place) {
  TDeviceEditDG* D = Instance();
  OpenWithParams(D->taData, {Device});
  dmChain->SetDevice(Device);
  dmLookUp->SetKindType(QStringLiteral("D"));
  dmLookUp->SetWorkplace(dmChain->Department());
  if (D->taData->IsEmpty()) {
    // No device was found to lead to a department, so the chain starts again from Place. The list
    // is renewed before DevcIdWorkplace is set, so that the workplace is already among those
    // lcWork offers.
    dmChain->SetWorkplace(Place);
    dmLookUp->SetWorkplace(dmChain->Department());
    D->taData->Append();
    D->taData->FieldByName(QStringLiteral("DevcIdWorkplace"))->SetValue(Place);
    // A new device is in use unless the user says otherwise.
    D->taData->FieldByName(QStringLiteral("Used"))->SetValue(1);
  }
  D->edName->setFocus();
  return D->ShowModal();
}

void TDeviceEditDG::FindWorkplace() {
  TField* Place = taData->FieldByName(QStringLiteral("DevcIdWorkplace"));
  // Without a choice the list stays as it is, still fitting the workplace in the field.
  if (!TWorkplaceFindDG::Run(Place)) return;
  // The box lists the workplaces of the chosen one's department.
  dmChain->SetWorkplace(Place->AsInteger());
  dmLookUp->SetWorkplace(dmChain->Department());
}

void TDeviceEditDG::KindCatalogue() {
  // The kind passed on is that of the list's current record, not read from the device's
  // DevcIdKind; -1 stands for an empty list.
  const int Current = HasRecords(dmLookUp->taKind)
                          ? dmLookUp->taKind->FieldByName(QStringLiteral("ID"))->AsInteger()
                          : -1;
  TKindListDG::Run(Current, taData->FieldByName(QStringLiteral("DevcIdKind")));
  // A kind added in the catalogue should be offered too.
  dmLookUp->SetKindType(QStringLiteral("D"));
}

TDeviceFindDG::TDeviceFindDG()
    : TBASEFindDG(QString::fromUtf8(FindHints::Device), QStringLiteral("Device.Find")) {
  setObjectName(QStringLiteral("DeviceFindDG"));
  SetSearch(QStringLiteral("FindDevice;1"), 250, 200);
}

TDeviceFindDG* TDeviceFindDG::Instance() {
  return SingleDialog<TDeviceFindDG>();
}

bool TDeviceFindDG::Run(TField* Field) {
  return Instance()->RunFor(Field);
}

// Opens taDevice for the device found, so that it is loaded by the time the choice is made. The ID
// comes from the current record of taFind, which therefore has to be on the chosen hit.
void TDeviceFindDG::BeforeChoose() {
  OpenWithParams(dmLookUp->taDevice, {taFind->FieldByName(QStringLiteral("ID"))->AsInteger(), 1});
}

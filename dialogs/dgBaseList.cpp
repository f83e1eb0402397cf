#include "dgBaseList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TBASEListDG::TBASEListDG(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint),
      grList(new TDBGrid(this)), dsList(new TDataSource(this)), taList(new TDataSet(this)),
      btInsert(new QPushButton(QStringLiteral("Добавить"), this)),
      btEdit(new QPushButton(QStringLiteral("Изменить"), this)), btDelete(new QToolButton(this)),
      btFind(new QToolButton(this)), btBack(new QPushButton(QStringLiteral("Выбрать"), this)),
      btExit(new QPushButton(QStringLiteral("Выход"), this)), FTopBar(new QHBoxLayout),
      FButtons(new QHBoxLayout) {
  grList->setObjectName(QStringLiteral("grList"));
  taList->setObjectName(QStringLiteral("taList"));
  taList->SetCommandType(cmdStoredProc);
  taList->SetReadOnly(true);
  dsList->SetDataSet(taList);
  grList->SetDataSource(dsList);
  grList->SetFitColumns(true);
  grList->SetRowsFitText(true);
  QFont F(QStringLiteral("Tahoma"));
  F.setPointSize(9);
  setFont(F);
  resize(533, 322);

  btInsert->setObjectName(QStringLiteral("btInsert"));
  btEdit->setObjectName(QStringLiteral("btEdit"));
  btDelete->setObjectName(QStringLiteral("btDelete"));
  btDelete->setIcon(ToolBarIcon(Img::Delete));
  btDelete->setToolTip(QStringLiteral("Удалить"));
  btFind->setObjectName(QStringLiteral("btFind"));
  btFind->setIcon(ToolBarIcon(Img::Find));
  btFind->setToolTip(QStringLiteral("Поиск"));
  btFind->hide();
  btBack->setObjectName(QStringLiteral("btBack"));
  btBack->setEnabled(false);
  btExit->setObjectName(QStringLiteral("btExit"));

  FButtons->addWidget(btInsert);
  FButtons->addWidget(btEdit);
  FButtons->addWidget(btDelete);
  FButtons->addWidget(btFind);
  FButtons->addStretch();
  FButtons->addWidget(btBack);
  FButtons->addWidget(btExit);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(FTopBar);
  Layout->addWidget(grList);
  Layout->addLayout(FButtons);

  connect(dsList, &TDataSource::StateChange, this, [this] { UpdateButtons(); });
  connect(dsList, &TDataSource::DataChange, this, [this] { UpdateButtons(); });
  grList->BindKey(Qt::Key_Insert, btInsert);
  grList->BindKey(Qt::Key_Delete, btDelete);
  connect(btInsert, &QPushButton::clicked, this, [this] { Guard([&] { InsertClicked(); }); });
  connect(btEdit, &QPushButton::clicked, this, [this] { Guard([&] { EditClicked(); }); });
  connect(btDelete, &QToolButton::clicked, this, [this] { Guard([&] { DeleteClicked(); }); });
  connect(btFind, &QToolButton::clicked, this, [this] { Guard([&] { FindClicked(); }); });
  connect(btBack, &QPushButton::clicked, this, [this] {
    Guard([&] {
      BackClicked();
      accept();
    });
  });
  connect(btExit, &QPushButton::clicked, this, [this] { reject(); });
  UpdateButtons();
}

TBASEListDG::~TBASEListDG() = default;

void TBASEListDG::SetField(TField* Value) {
  if (FField == Value) return;
  FField = Value;
  btBack->setEnabled(FField != nullptr && HasBackHandler());
}

void TBASEListDG::SetBackValue(const QVariant& Value) {
  EnsureEditing(FField->DataSet());
  FField->SetValue(Value);
}

void TBASEListDG::SetVisual(bool Value) {
  if (FVisual == Value) return;
  FVisual = Value;
  TDataSet* D = dsList->DataSet();
  if (!D) return;
  if (Value)
    D->EnableControls();
  else
    D->DisableControls();
}

void TBASEListDG::BackClicked() {
  TDataSet* D = dsList->DataSet();
  if (D && HasRecords(D) && D->FieldCount() > 0) SetBackValue(D->Fields(0)->Value());
}

void TBASEListDG::UpdateButtons() {
  TDataSet* D = dsList->DataSet();
  const bool Open = D && D->Active();
  btInsert->setEnabled(Open);
  btEdit->setEnabled(Open && !D->IsEmpty());
  btDelete->setEnabled(Open && !D->IsEmpty());
}

bool TBASEListDG::ShowModal() {
  return exec() == QDialog::Accepted;
}

void TBASEListDG::done(int Result) {
  TDataSet* D = dsList->DataSet();
  FTag = 0;
  if (D && HasRecords(D) && D->FieldCount() > 0) {
    bool Ok = false;
    const int Key = D->Fields(0)->AsString().trimmed().toInt(&Ok);
    FTag = Ok ? Key : 0;
  }
  QDialog::done(Result);
}

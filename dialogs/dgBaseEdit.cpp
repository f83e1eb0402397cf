#include "dgBaseEdit.h"

#include "DBControls.h"
#include "DataSet.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "FieldControl.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "dgHistory.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

TBaseEditDG::TBaseEditDG(QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                          Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      taData(new TDataSet(this)), dsData(new TDataSource(this)),
      btSave(new QPushButton(ToolBarIcon(Img::Save), QStringLiteral("Записать"), this)),
      btCancel(new QPushButton(ToolBarIcon(Img::Cancel), QStringLiteral("Отменить"), this)),
      btHistory(new QPushButton(QStringLiteral("История"), this)), FControls(new QGridLayout) {
  taData->setObjectName(QStringLiteral("taData"));
  dsData->setObjectName(QStringLiteral("dsData"));
  btSave->setObjectName(QStringLiteral("btSave"));
  btCancel->setObjectName(QStringLiteral("btCancel"));
  btHistory->setObjectName(QStringLiteral("btHistory"));
  btHistory->setAutoDefault(false);
  btHistory->setVisible(false);
  dsData->SetDataSet(taData);
  QFont F(QStringLiteral("Tahoma"));
  F.setPointSize(9);
  setFont(F);
  resize(331, 197);

  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btHistory);
  Buttons->addStretch();
  Buttons->addWidget(btSave);
  Buttons->addWidget(btCancel);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(FControls);
  Layout->addStretch();
  Layout->addLayout(Buttons);
  setTabOrder(btSave, btCancel);

  btSave->setEnabled(false);
  btSave->setDefault(true);
  connect(dsData, &TDataSource::DataChange, this, [this] { DataChanged(); });
  connect(dsData, &TDataSource::StateChange, this, [this] { DataChanged(); });
  connect(btSave, &QPushButton::clicked, this, [this] { Guard([&] { Save(); }); });
  connect(btCancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(btHistory, &QPushButton::clicked, this, [this] {
    if (const TField* Key = taData->FindField(taData->KeyField()))
      ShowHistory(this, taData->UpdateTable(), Key->Value(), windowTitle());
  });
}

TBaseEditDG::~TBaseEditDG() {
  // The controls let go of the record while the dialog is whole: the record
  // dies first among the children, and a control told of it then would be
  // working among half-destroyed siblings. Their signals are blocked: what
  // a derived editor connected to them is gone with its part of the dialog.
  for (QObject* Child : findChildren<QObject*>())
    Child->blockSignals(true);
  dsData->SetDataSet(nullptr);
}

void TBaseEditDG::DataChanged() {
  btSave->setEnabled(taData->State() == dsEdit || taData->State() == dsInsert);
  // A record of a table has a history once it is stored.
  const TField* Key =
      taData->UpdateTable().isEmpty() ? nullptr : taData->FindField(taData->KeyField());
  btHistory->setVisible(!taData->UpdateTable().isEmpty());
  btHistory->setEnabled(Key && taData->State() != dsInsert && !Key->IsNull());
}

void TBaseEditDG::SetVisual(bool Value) {
  if (FVisual == Value) return;
  FVisual = Value;
  if (Value)
    taData->EnableControls();
  else
    taData->DisableControls();
}

QLabel* TBaseEditDG::Caption(const QString& Text, const char* Field) {
  QString Name = Text;
  while (Name.endsWith(QLatin1Char(':')))
    Name.chop(1);
  FCaptions.insert(QLatin1String(Field), Name);
  return new QLabel(Text, this);
}

bool TBaseEditDG::ShowModal() {
  for (auto It = FCaptions.constBegin(); It != FCaptions.constEnd(); ++It)
    if (TField* F = taData->FindField(It.key())) F->SetDisplayLabel(It.value());
  DataChanged();
  OrderFields();
  return exec() == QDialog::Accepted;
}

// Tab goes through the controls as they stand on the form, line by line and
// left to right, and the first field the user can type into has the focus.
void TBaseEditDG::OrderFields() {
  if (layout()) layout()->activate();
  QList<QWidget*> Stops;
  for (QWidget* W : findChildren<QWidget*>())
    if ((W->focusPolicy() & Qt::TabFocus) && W->isEnabled() && W->isVisibleTo(this) &&
        !W->focusProxy())
      Stops.append(W);
  auto Line = [this](QWidget* W) { return W->mapTo(this, QPoint(0, W->height() / 2)).y() / 12; };
  std::stable_sort(Stops.begin(), Stops.end(), [&](QWidget* A, QWidget* B) {
    const int LA = Line(A), LB = Line(B);
    return LA != LB ? LA < LB : A->mapTo(this, QPoint()).x() < B->mapTo(this, QPoint()).x();
  });
  for (qsizetype I = 1; I < Stops.size(); ++I)
    setTabOrder(Stops[I - 1], Stops[I]);
  for (QWidget* W : Stops) {
    const auto* Edit = qobject_cast<QLineEdit*>(W);
    if (dynamic_cast<TFieldControl*>(W) && !(Edit && Edit->isReadOnly())) {
      W->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void TBaseEditDG::Save() {
  if (taData->State() != dsEdit && taData->State() != dsInsert) return;
  // A name typed into a list that holds no such row is not saved as an
  // empty choice: the user is told, and the text stays to be mended.
  for (TDBLookupComboBox* Box : findChildren<TDBLookupComboBox*>()) {
    if (Box->UnmatchedText().isEmpty() || !Box->isEnabled()) continue;
    const TField* F = taData->FindField(Box->DataField());
    ShowErrorFmt(QStringLiteral("%s: «%s» нет в списке. Выберите значение из списка или "
                                "добавьте его в справочник."),
                 {F ? F->DisplayLabel() : Box->DataField(), Box->UnmatchedText()});
    Box->setFocus(Qt::OtherFocusReason);
    return;
  }
  try {
    for (int I = 0; I < taData->FieldCount(); ++I) {
      TField* F = taData->Fields(I);
      if (!F->Calculated() && !F->ReadOnly() && IsTextType(F->DataType()) && !F->IsNull() &&
          F->AsString().isEmpty())
        F->Clear();
    }
    taData->Post();
  } catch (const Exception& E) {
    // The editor stays open with every value as typed; the field at fault
    // has the focus when one is named.
    ShowException(E);
    FocusField(E.Field());
    return;
  }
  accept();
}

void TBaseEditDG::FocusField(const QString& Name) {
  if (Name.isEmpty()) return;
  for (QWidget* W : findChildren<QWidget*>()) {
    const auto* Control = dynamic_cast<const TFieldControl*>(W);
    if (Control && Control->DataField().compare(Name, Qt::CaseInsensitive) == 0 && W->isEnabled()) {
      W->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

void TBaseEditDG::reject() {
  // Cancel, the close box and Escape discard what was not saved.
  taData->Cancel();
  QDialog::reject();
}

/*
 * Searches as the user types and hands the key of the chosen row to the caller's field. A change
 * of the box goes to TextChanged, which reopens taFind with the text and enables the choose button
 * when there are rows; Choose then records the text in the history and writes the ID. FChanging is
 * raised by the code that alters the box itself, so that its own changes do not start a search.
 * The history is restored at each show and saved in done.
 */
#include "dgBaseFind.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"
#include "KovraADO.h"
#include "KovraDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const int HistorySize = 16;
}

TBASEFindDG::TBASEFindDG(const QString& Hint, const QString& Section, TField* Field,
                         QWidget* Parent)
    : QDialog(Parent, Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                          Qt::CustomizeWindowHint),
      edFind(new QComboBox(this)), grList(new TDBGrid(this)), dsFind(new TDataSource(this)),
      taFind(new TDataSet(this)), btBack(new QPushButton(QStringLiteral("Выбрать"), this)),
      btExit(new QPushButton(QStringLiteral("Выход"), this)),
      btInsert(new QPushButton(QStringLiteral("Добавить"), this)), FEditEpty(Hint),
      storFind(Section) {
  setWindowTitle(QStringLiteral("Поиск"));
  resize(533, 369);
  QFont F(QStringLiteral("Tahoma"));
  F.setPointSize(9);
  setFont(F);
  edFind->setObjectName(QStringLiteral("edFind"));
  edFind->setEditable(true);
  edFind->setInsertPolicy(QComboBox::NoInsert);
  // Qt's own completion would finish a typed text from the history, and the search would then run
  // for more than the user typed.
  edFind->setCompleter(nullptr);
  edFind->setMaxVisibleItems(HistorySize);
  edFind->setToolTip(Hint);
  grList->setObjectName(QStringLiteral("grList"));
  taFind->setObjectName(QStringLiteral("taFind"));
  taFind->SetCommandType(cmdStoredProc);
  taFind->SetReadOnly(true);
  dsFind->SetDataSet(taFind);
  grList->SetDataSource(dsFind);
  grList->SetFitColumns(true);
  SetSearch(QStringLiteral("FindBase;1"), 50, 200);
  btBack->setObjectName(QStringLiteral("btBack"));
  btBack->setEnabled(false);
  btExit->setObjectName(QStringLiteral("btExit"));
  btInsert->setObjectName(QStringLiteral("btInsert"));
  btInsert->hide();

  auto* Buttons = new QHBoxLayout;
  Buttons->addWidget(btInsert);
  Buttons->addStretch();
  Buttons->addWidget(btBack);
  Buttons->addWidget(btExit);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(edFind);
  Layout->addWidget(grList);
  Layout->addLayout(Buttons);

  storFind.Add(
      QStringLiteral("Items"), [this] { return History(); },
      [this](const QVariant& V) {
        FChanging = true;
        const QString Text = edFind->currentText();
        edFind->clear();
        edFind->addItems(V.toStringList().mid(0, HistorySize));
        // Filling an empty editable box makes its first entry current and overwrites the text, so
        // the selection is cleared and the text put back.
        edFind->setCurrentIndex(-1);
        edFind->setEditText(Text);
        FChanging = false;
      });

  connect(edFind, &QComboBox::editTextChanged, this, [this] { Guard([&] { TextChanged(); }); });
  // Qt also "activates" the entry that equals a typed text when editing
  // ends: only a text the user did not type himself counts as picked.
  connect(edFind, &QComboBox::activated, this,
          [this] { FPicked = edFind->currentText() != FTyped; });
  connect(edFind->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& Text) {
    FPicked = false;
    FTyped = Text;
  });
  connect(btBack, &QPushButton::clicked, this, [this] {
    Guard([&] {
      Choose();
      accept();
    });
  });
  connect(btExit, &QPushButton::clicked, this, [this] { reject(); });
  connect(btInsert, &QPushButton::clicked, this, [this] { Guard([&] { InsertClicked(); }); });
  connect(grList, &TDBGrid::RowDoubleClicked, this, [this] {
    if (btBack->isEnabled()) btBack->click();
  });

  FFieldUpdate = Field;
  // From here on TextChanged works: setting a hint below runs the first search and leaves the box
  // grey with the choice disabled.
  FLoading = false;
  edFind->setEditText(FEditEpty);
}

TBASEFindDG::~TBASEFindDG() = default;

void TBASEFindDG::SetSearch(const QString& Procedure, int NameSize, int NameWidth) {
  taFind->Close();
  taFind->SetCommandText(Procedure);
  grList->SetColumns({{QStringLiteral("Name"), QStringLiteral("Name"), NameWidth}});
  grList->SetShowTitles(false);
  (void)NameSize; // the procedures declare their columns' sizes
}

// The target field must stay the same between false and true: each call goes to the data set of
// the field set at that moment. Without a field only the flag changes.
void TBASEFindDG::SetVisual(bool Value) {
  if (FVisual == Value) return;
  FVisual = Value;
  if (!FFieldUpdate) return;
  if (Value)
    FFieldUpdate->DataSet()->EnableControls();
  else
    FFieldUpdate->DataSet()->DisableControls();
}

QStringList TBASEFindDG::History() const {
  QStringList R;
  for (int I = 0; I < edFind->count(); ++I)
    R.append(edFind->itemText(I));
  return R;
}

void TBASEFindDG::RefreshFind() {
  OpenWithParams(taFind, {edFind->currentText().trimmed()});
}

bool TBASEFindDG::RunFor(TField* Field) {
  FFieldUpdate = Field;
  return exec() == QDialog::Accepted;
}

void TBASEFindDG::SetTextColour(bool Hint) {
  QPalette P = edFind->lineEdit()->palette();
  P.setColor(QPalette::Text, Hint ? palette().color(QPalette::Disabled, QPalette::Text)
                                  : palette().color(QPalette::Active, QPalette::Text));
  edFind->lineEdit()->setPalette(P);
}

void TBASEFindDG::showEvent(QShowEvent* Event) {
  storFind.Restore();
  QDialog::showEvent(Event);
  edFind->setFocus();
  // A history entry picked last time empties the box; a typed text stays
  // and is searched again.
  FChanging = true;
  const QString Text = FPicked ? QString() : edFind->currentText();
  edFind->setCurrentIndex(-1);
  edFind->setEditText(Text);
  FChanging = false;
  FPicked = false;
  FTyped.clear();
  edFind->lineEdit()->setCursorPosition(0);
  // FChanging held back the signal of the new text, so the search is started by hand; an empty
  // text brings up the hint.
  Guard([&] { TextChanged(); });
}

void TBASEFindDG::TextChanged() {
  if (FLoading || FChanging) return;
  FChanging = true;
  // Clears the flag on each way out, also when RefreshFind throws; otherwise no later typing would
  // search.
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } Reset{FChanging};
  QString Text = edFind->currentText();
  if (Text.isEmpty() || Text == FEditEpty) {
    SetTextColour(true);
    btBack->setEnabled(false);
    edFind->setEditText(FEditEpty);
    edFind->lineEdit()->setCursorPosition(0);
    RefreshFind();
    return;
  }
  // Typing into the shown hint: keep only what was typed.
  if (const qsizetype At = Text.indexOf(FEditEpty); At >= 0) {
    // The hint is real text in the box, with the cursor before it: with the hint "Name", typing
    // "a" gives "aName", the hint is found at 1 and "a" is left.
    Text.remove(At, FEditEpty.size());
    edFind->setEditText(Text);
    edFind->lineEdit()->setCursorPosition(int(Text.size()));
  }
  SetTextColour(false);
  RefreshFind();
  btBack->setEnabled(HasRecords(taFind));
}

void TBASEFindDG::Choose() {
  BeforeChoose();
  const QString Text = edFind->currentText().trimmed();
  // The flag stays up while the history changes, because a new search would replace the rows
  // before the ID of the chosen one is read below.
  FChanging = true;
  if (edFind->findText(Text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) edFind->addItem(Text);
  // New texts go to the end, so the oldest leaves first: a 17th entry drops the one at index 0. A
  // repeated text keeps its old place.
  while (edFind->count() > HistorySize)
    edFind->removeItem(0);
  edFind->setCurrentIndex(-1);
  edFind->setEditText(Text);
  FChanging = false;
  if (FFieldUpdate) SetFieldValue(FFieldUpdate, taFind->FieldByName(QStringLiteral("ID"))->Value());
}

// Accepting and rejecting both end here, so the history is saved either way.
void TBASEFindDG::done(int Result) {
  storFind.Save();
  QDialog::done(Result);
}

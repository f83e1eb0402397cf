/*
 * Shows three linked lists, kinds, models and entries, where the current row of one list supplies
 * the query parameter of the next. A class letter opens the kinds, and dsKind and dsModel pass the
 * change down; the detail boxes and buttons follow the current entry through dsSet. Going to a
 * given model or entry works the other way round: dmChain takes its number and reports the class
 * and kind, and the lists are then positioned from the top down. That order is needed because a
 * model can be found only among the models of the current kind. The last current model is stored
 * through stModel and reopened at the next start.
 */
#include "fmModelList.h"

#include "BusyCursor.h"
#include "DBControls.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "FormatSettings.h"
#include "GridFitSort.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "KovraString.h"
#include "Navigator.h"
#include "QuickFilter.h"
#include "ToolAction.h"
#include "dgCompleteSetEdit.h"
#include "dgElementMove.h"
#include "dgFirmList.h"
#include "dgKindList.h"
#include "dgModelList.h"
#include "dmChainData.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const int EntryPage = 1000;

} // namespace

TModelListFM::TModelListFM(QWidget* Parent)
    : QWidget(Parent), tbModel(new QToolBar(this)), btChain(new QToolButton(this)),
      pmChain(new QMenu(this)), grKind(new TDBGrid(this)), grModel(new TDBGrid(this)),
      tbSet(new QToolBar(this)), grPlace(new TDBGrid(this)),
      taKind(ListDataSet(this, QStringLiteral("taKind"), QStringLiteral("GridModelKind;1"),
                         cmdStoredProc)),
      dsKind(new TDataSource(this)), dsModel(new TDataSource(this)), dsSet(new TDataSource(this)) {
  setObjectName(QStringLiteral("ModelListFM"));
  dsKind->SetDataSet(taKind);
  // Kinds → models → entries, each following its master's current row.
  taModel =
      DetailDataSet(this, QStringLiteral("taModel"), QStringLiteral("EXECUTE GridModelList :ID"),
                    dsKind, QStringLiteral("ID"));
  // The models start in ModlWeight order, which the sort mark set on grModel below has to agree
  // with.
  taModel->SetIndexFieldNames(QStringLiteral("ModlWeight"));
  dsModel->SetDataSet(taModel);
  // A model may have a million entries: they are read a page at a time, as
  // the list is scrolled.
  taSet = DetailDataSet(this, QStringLiteral("taSet"),
                        QStringLiteral("EXECUTE GridModelSet :IdModel, :From, :Count"), dsModel,
                        QStringLiteral("IdModel"));
  taSet->SetPaging(EntryPage);
  // The code is calculated here from IdComponent and does not come from the query. Eight
  // characters are as many hex digits as a 32-bit number can need.
  taSet->AddCalcField(QStringLiteral("HEXCode"), ftString, 8);
  taSet->OnCalcFields = [](TDataSet* D) {
    D->FieldByName(QStringLiteral("HEXCode"))
        ->SetValue(HexCode(D->FieldByName(QStringLiteral("IdComponent"))->AsInteger()));
  };
  // The field is looked up in the opened result, so its format is set after each open and not once
  // at construction.
  taSet->AfterOpen = [](TDataSet* D) {
    D->FieldByName(QStringLiteral("Warranty"))->SetDisplayFormat(QStringLiteral("d mmmm yyyy"));
  };
  dsSet->SetDataSet(taSet);

  acH = ToolAction(this, "acH", QStringLiteral("H"), Img::ClassH,
                   QStringLiteral("Оборудование,\nкомплектующие."));
  acM = ToolAction(this, "acM", QStringLiteral("M"), Img::ClassM,
                   QStringLiteral("Расходные\nматериалы"));
  acS = ToolAction(this, "acS", QStringLiteral("S"), Img::ClassS,
                   QStringLiteral("Программное\nОбеспечение"));
  FClassGroup = new QActionGroup(this);
  // At most one class is pressed, but a click on the pressed one releases it. ShowClass, run by
  // that same click, presses it again, so H clicked twice stays down.
  FClassGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (QAction* A : {acH, acM, acS}) {
    A->setCheckable(true);
    FClassGroup->addAction(A);
  }
  acChainKind = ToolAction(this, "acChainKind", QStringLiteral("Тип"), Img::Catalogues);
  acChainModel = ToolAction(this, "acChainModel", QStringLiteral("Модель"), Img::GoModel);
  acChainProducer =
      ToolAction(this, "acChainProducer", QStringLiteral("Производитель"), Img::Catalogues);
  tbModel->setObjectName(QStringLiteral("tbModel"));
  tbModel->addActions({acH, acM, acS});
  tbModel->addSeparator();
  pmChain->addActions({acChainKind, acChainModel});
  pmChain->addSeparator();
  pmChain->addAction(acChainProducer);
  btChain->setObjectName(QStringLiteral("btChain"));
  btChain->setIcon(ToolBarIcon(Img::Catalogues));
  btChain->setMenu(pmChain);
  btChain->setPopupMode(QToolButton::InstantPopup);
  tbModel->addWidget(btChain);

  grKind->setObjectName(QStringLiteral("grKind"));
  grKind->SetDataSource(dsKind);
  TDBGridColumn KindName(QStringLiteral("Name"), QStringLiteral("Тип"), 136, Qt::AlignCenter);
  KindName.FontFamily = QStringLiteral("Impact");
  grKind->SetColumns({KindName});
  grModel->setObjectName(QStringLiteral("grModel"));
  grModel->SetDataSource(dsModel);
  TDBGridColumn Params(QStringLiteral("ModlParametersValue"), QStringLiteral("Характеристики"), 140);
  // The column shows ModlParametersValue but is sorted by ModlWeight, so a click on its title does
  // not order the rows by the shown text.
  Params.SortField = QStringLiteral("ModlWeight");
  TDBGridColumn Note(QStringLiteral("ModlNote"), QStringLiteral("Примечание"), 120);
  Note.Sortable = false;
  grModel->SetColumns({{QStringLiteral("ModlName"), QStringLiteral("Номер"), 100}, Params, Note});
  grModel->SetSortingAllowed(true);
  // Column 1 is Params, whose sort field is the index taModel already has. SortMarkersChanged is
  // connected further down, so setting the mark here does not run ApplyGridSort.
  grModel->SetSortMarkers({{1, false}});

  acElementEdit = ToolAction(this, "acElementEdit", QStringLiteral("Изменить"), Img::Edit);
  caElementRefresh = ToolAction(this, "caElementRefresh", QStringLiteral("Обновить"), Img::Refresh);
  acMoving = ToolAction(this, "btMoving", QStringLiteral("Перемещения"), Img::Move);
  asGoDevice = ToolAction(this, "asGoDevice", QStringLiteral("Устройство"), Img::GoPlace,
                          QStringLiteral("Размещение устройства."));
  acGoDocunent = ToolAction(this, "acGoDocunent", QStringLiteral("Документ"), Img::GoDocument);
  tbSet->setObjectName(QStringLiteral("tbSet"));
  tbSet->addActions({acElementEdit, caElementRefresh});
  tbSet->addSeparator();
  tbSet->addAction(acMoving);
  tbSet->addSeparator();
  tbSet->addActions({asGoDevice, acGoDocunent});

  grPlace->setObjectName(QStringLiteral("grPlace"));
  grPlace->SetDataSource(dsSet);
  TDBGridColumn Code(QStringLiteral("HEXCode"), QString(), 40, Qt::AlignCenter);
  Code.FontFamily = QStringLiteral("Courier New");
  grPlace->SetColumns({Code, {QStringLiteral("Numb"), QString(), 75}});
  grPlace->SetShowTitles(false);
  auto* Details = new QWidget(this);
  auto* Form = new QFormLayout(Details);
  Form->setLabelAlignment(Qt::AlignRight);
  // Pairs of a label and a field of taSet. The labels are Cyrillic and must be decoded with
  // fromUtf8, while the field names are plain Latin and also serve as object names.
  const std::pair<const char*, const char*> Shown[] = {
      {"Подразделение", "DprtName"}, {"Рабочее место", "WrkpName"}, {"Устройство", "DevName"},
      {"Поставщик", "ClientName"},   {"Документ", "Doc"},           {"Гарантия", "Warranty"}};
  for (const auto& [Label, Field] : Shown) {
    auto* Box = new TDBText(Details);
    Box->setObjectName(QLatin1String(Field));
    Box->setFocusPolicy(Qt::NoFocus);
    Box->setStyleSheet(QStringLiteral("background: palette(window);"));
    Box->SetDataSource(dsSet);
    Box->SetDataField(QLatin1String(Field));
    Form->addRow(QString::fromUtf8(Label), Box);
    Boxes.append(Box);
  }
  auto* Set = new QWidget(this);
  // With the height of the entries' part fixed, a taller window gives its extra space to the list
  // of models.
  Set->setFixedHeight(145);
  auto* SetRow = new QHBoxLayout(Set);
  SetRow->setContentsMargins(0, 0, 0, 0);
  SetRow->addWidget(grPlace, 1);
  SetRow->addWidget(Details, 2);
  auto* Right = new QWidget(this);
  auto* RightCol = new QVBoxLayout(Right);
  RightCol->setContentsMargins(0, 0, 0, 0);
  RightCol->addWidget(grModel, 1);
  RightCol->addWidget(tbSet);
  RightCol->addWidget(Set);
  auto* Split = new QSplitter(Qt::Horizontal, this);
  Split->addWidget(grKind);
  Split->addWidget(Right);
  // Index 1 is the right pane: it takes the extra width, while the kinds keep about the 136 pixels
  // of their single column.
  Split->setStretchFactor(1, 1);
  Split->setSizes({136, 600});
  auto* L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->addWidget(tbModel);
  L->addWidget(Split, 1);
  for (TDBGrid* Grid : {grKind, grModel, grPlace})
    AddQuickFilter(Grid);

  for (auto [A, Letter] : {std::pair{acH, "H"}, std::pair{acM, "M"}, std::pair{acS, "S"}}) {
    // The letter is copied into its own string because the lambda runs long after the loop
    // variables are gone.
    const QString Class = QLatin1String(Letter);
    connect(A, &QAction::triggered, this, [this, Class] { Guard([&] { ShowClass(Class); }); });
  }
  connect(acChainKind, &QAction::triggered, this, [this] {
    Guard([&] {
      TKindListDG::Run(HasRecords(taKind) ? taKind->FieldByName(QStringLiteral("ID"))->AsInteger()
                                          : -1,
                       nullptr);
    });
  });
  connect(acChainModel, &QAction::triggered, this, [this] { Guard([&] { ChainModel(); }); });
  connect(acChainProducer, &QAction::triggered, this,
          [] { Guard([] { TFirmListDG::Run(-1, nullptr); }); });
  connect(acElementEdit, &QAction::triggered, this, [this] { Guard([&] { EditElement(); }); });
  connect(caElementRefresh, &QAction::triggered, this, [this] {
    // The entry's number is read before the call, and RefreshComponent reopens the lists from the
    // class down and looks for that same entry again.
    Guard([&] {
      RefreshComponent(
          HasRecords(taSet) ? taSet->FieldByName(QStringLiteral("IdComponent"))->AsInteger() : -1);
    });
  });
  connect(acMoving, &QAction::triggered, this, [this] {
    Guard([&] {
      if (HasRecords(taSet))
        TElementMoveListDG::Run(taSet->FieldByName(QStringLiteral("IdComponent"))->AsInteger());
    });
  });
  connect(asGoDevice, &QAction::triggered, this, [this] { Guard([&] { GoDevice(); }); });
  connect(acGoDocunent, &QAction::triggered, this, [this] { Guard([&] { GoDocument(); }); });
  connect(grModel, &TDBGrid::SortMarkersChanged, this, [this] { ApplyGridSort(grModel); });
  connect(dsSet, &TDataSource::DataChange, this, [this] { UpdateActions(); });
  connect(dsSet, &TDataSource::StateChange, this, [this] { UpdateActions(); });
  // The model that was current is remembered across runs.
  connect(dsModel, &TDataSource::DataChange, this, [this] {
    // This runs on changes in the models while the lists are still opening, and an empty list
    // stores -1. That is why the constructor copies the restored number to a local variable before
    // it opens anything.
    FRemembered =
        HasRecords(taModel) ? taModel->FieldByName(QStringLiteral("IdModel"))->AsInteger() : -1;
  });

  // Restore hands the stored value to the setter given here, so Add has to come before it.
  stModel.Add(
      QStringLiteral("taModel.Tag"), [this] { return FRemembered; },
      [this](const QVariant& V) { FRemembered = V.toInt(); });
  stModel.Restore();
  // The tab opens straight on the remembered model: a model's entries may
  // be a million rows, read once and not first for the list's first model.
  const int Remembered = FRemembered;
  Guard([&] {
    // Both -1, the initial value, and 0, which toInt gives for a value that is not a number, mean
    // that there is no model to return to; the tab then starts with class H.
    if (Remembered > 0) return RefreshModel(Remembered);
    TBusy Busy;
    ShowClass(QStringLiteral("H"));
    // Opening the kinds may already have opened the lists that depend on them, so each is opened
    // here only if it is still closed.
    if (!taModel->Active()) taModel->Open();
    if (!taSet->Active()) taSet->Open();
  });
  // Sets the buttons once even if dsSet sent no signal during the opening.
  UpdateActions();
}

TModelListFM::~TModelListFM() {
  // The getter reads only FRemembered, so saving does not depend on the datasets being open.
  stModel.SaveIfNeeded();
}

void TModelListFM::ShowClass(const QString& Letter) {
  // Kept as the class RefreshModel falls back on when the model it was given has none.
  FKindType = Letter;
  OpenWithParams(taKind, {Letter});
  // setChecked does not emit triggered, so pressing the button from code does not call ShowClass a
  // second time.
  if (Letter == u"H") acH->setChecked(true);
  if (Letter == u"M") acM->setChecked(true);
  if (Letter == u"S") acS->setChecked(true);
}

void TModelListFM::Locate(int Kind, int Model) {
  // The kind comes first because moving to it changes which models taModel holds. A model of kind
  // 7 cannot be found while kind 3 is current.
  taKind->Locate(QStringLiteral("ID"), Kind);
  taModel->Locate(QStringLiteral("IdModel"), Model);
}

void TModelListFM::RefreshModel(int Model) {
  TBusy Busy;
  // The current model's number is taken before the lists are reopened, since its row is lost then.
  // If no model is current, Model stays -1.
  if (Model == -1 && HasRecords(taModel))
    Model = taModel->FieldByName(QStringLiteral("IdModel"))->AsInteger();
  dmChain->SetModel(Model);
  // The entries are read for the model finally shown, not for each one the
  // lists pass on their way to it.
  taSet->Close();
  // A model that is gone has no class: the tab stays on the one it shows.
  const QString Letter = dmChain->KindType();
  // FKindType is empty only until the first ShowClass. So a remembered model that no longer exists
  // leads to H at start, and later to the class already on screen.
  ShowClass(!Letter.isEmpty()        ? Letter
            : !FKindType.isEmpty() ? FKindType
                                   : QStringLiteral("H"));
  if (!taModel->Active()) taModel->Open();
  Locate(dmChain->Kind(), Model);
  // Opened last, so that :IdModel is taken from the model just located.
  taSet->Open();
}

void TModelListFM::RefreshComponent(int Component) {
  TBusy Busy;
  // As in RefreshModel, -1 must be turned into a real number before ShowClass replaces the rows.
  if (Component == -1 && HasRecords(taSet))
    Component = taSet->FieldByName(QStringLiteral("IdComponent"))->AsInteger();
  dmChain->SetComponent(Component);
  ShowClass(dmChain->KindType());
  Locate(dmChain->Kind(), dmChain->Model());
  // The entry is looked for last, because taSet holds the entries of the current model only.
  taSet->Locate(QStringLiteral("IdComponent"), Component);
}

void TModelListFM::UpdateActions() {
  // These actions work on the current entry. The method is run from both signals of dsSet, so it
  // is called often and should stay cheap.
  const bool Rows = HasRecords(taSet);
  for (QAction* A : {acElementEdit, caElementRefresh, asGoDevice, acGoDocunent})
    A->setEnabled(Rows);
  acMoving->setEnabled(Rows);
}

void TModelListFM::EditElement() {
  if (!HasRecords(taSet)) return;
  // When Run returns false, the method ends here and the lists keep their rows and position.
  if (!TCompleteSetEditDG::Run(taSet->FieldByName(QStringLiteral("IdComponent"))->AsInteger(),
                               taSet->FieldByName(QStringLiteral("Device"))->AsInteger(),
                               taKind->FieldByName(QStringLiteral("KindType"))->AsString()))
    return;
  TDataSet* Saved = TCompleteSetEditDG::Instance()->taData;
  // The model is taken from the saved data, not from taModel, because the edit may have changed
  // it. If entry 50 went from model 3 to model 8, the tab moves to model 8 and then finds entry 50
  // there.
  RefreshModel(Saved->FieldByName(QStringLiteral("CmplIdModel"))->AsInteger());
  taSet->Locate(QStringLiteral("IdComponent"),
                Saved->FieldByName(QStringLiteral("IdComponent"))->AsInteger());
}

void TModelListFM::GoDevice() {
  if (!HasRecords(taSet)) return;
  const int Device = taSet->FieldByName(QStringLiteral("Device"))->AsInteger();
  // "V" tells ShowPlace that the number belongs to a device; the search tab uses the same letter
  // for its device hits.
  Navigator().ShowPlace(QStringLiteral("V"), Device);
}

void TModelListFM::GoDocument() {
  if (!HasRecords(taSet)) return;
  TField* Doc = taSet->FieldByName(QStringLiteral("IdDocument"));
  // An entry with no document passes 0 as the document's number.
  const int Id = Doc->IsNull() ? 0 : Doc->AsInteger();
  Navigator().ShowDocument(Id, -1);
}

void TModelListFM::ChainModel() {
  TModelListDG::Run(
      HasRecords(taModel) ? taModel->FieldByName(QStringLiteral("IdModel"))->AsInteger() : -1,
      nullptr, -1);
  // Models added or moved in the catalogue show at once.
  TDataSet* Shown = TModelListDG::Instance()->taModel;
  // The tab moves to the row current in the dialog's own list, whatever was done there. If that
  // list is empty, -1 makes RefreshModel stay with the tab's current model.
  RefreshModel(HasRecords(Shown) ? Shown->FieldByName(QStringLiteral("IdModel"))->AsInteger() : -1);
}

void TModelListFM::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  FitGridRows(grModel, this);
}

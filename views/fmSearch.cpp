/*
 * Finds a piece of text and lists the hits, each with a picture of its kind and its name with the
 * match in bold, and jumps from the current hit to other tabs. The trimmed text of cbFind is
 * shared: Find passes it to taSearch, and the name delegate reads it again at each paint. An edit
 * closes the hits, so those on screen belong to the text in the box. For the same reason, code
 * that changes the box blocks its signals first. A jump adds the text to the history, which
 * stSearch restores at construction and saves at destruction.
 */
#include "fmSearch.h"

#include "BackEnd.h"
#include "BusyCursor.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "Navigator.h"
#include "QuickFilter.h"
#include "ToolAction.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const int HistorySize = 16;

// The pictures of the hits, by letter: department, workplace, device, and
// the three classes of entries.
int PictureOf(const QString& Kind) {
  static const QHash<QString, int> Pictures = {
      {QStringLiteral("D"), Img::AddDepartment}, {QStringLiteral("W"), Img::AddWorkplace},
      {QStringLiteral("V"), Img::AddDevice},     {QStringLiteral("H"), Img::ClassH},
      {QStringLiteral("M"), Img::ClassM},        {QStringLiteral("S"), Img::ClassS}};
  // A letter not in the table gives -1, which the cell style below takes as no picture.
  return Pictures.value(Kind, -1);
}

QString KindWord(const QString& Kind) {
  static const QHash<QString, QString> Words = {
      {QStringLiteral("D"), QStringLiteral("Подразделение")},
      {QStringLiteral("W"), QStringLiteral("Рабочее место")},
      {QStringLiteral("V"), QStringLiteral("Устройство")},
      {QStringLiteral("H"), QStringLiteral("Комплектующие")},
      {QStringLiteral("M"), QStringLiteral("Материалы")},
      {QStringLiteral("S"), QStringLiteral("Программы")}};
  // An unknown letter is returned as it is, so exported text shows the letter and not a blank.
  return Words.value(Kind, Kind);
}

} // namespace

/// Draws a hit's name with the occurrence of the search text in bold.
class TSearchFM::TNameDelegate : public QStyledItemDelegate {
public:
  // The form is the parent that deletes the delegate, and also the source of the search text, so
  // FForm needs no check in paint.
  explicit TNameDelegate(TSearchFM* Form) : QStyledItemDelegate(Form), FForm(Form) {}

  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override {
    QStyleOptionViewItem O = Option;
    initStyleOption(&O, Index);
    const QString Name = O.text;
    // With the text taken out, the style draws only the background and selection of the cell. The
    // name is then drawn over them in parts, which the style could not do with two fonts.
    O.text.clear();
    O.widget->style()->drawControl(QStyle::CE_ItemViewItem, &O, Painter, O.widget);
    const TSplit S = SplitName(Name, FForm->Text());
    Painter->save();
    Painter->setPen(O.palette.color(O.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                     : QPalette::Text));
    int X = O.rect.left() + 4;
    const int Right = O.rect.right();
    // Draws one part and moves X past it, measured in the same font, as bold is wider. In a cell
    // spanning 20 to 159, X starts at 24; a Before of 40 pixels moves it to 64 and a Match of 30
    // to 94, leaving 65 for After, which is cut with an ellipsis if longer.
    auto Draw = [&](const QString& Part, bool Bold) {
      if (Part.isEmpty() || X >= Right) return;
      QFont F = O.font;
      F.setBold(Bold);
      Painter->setFont(F);
      const QFontMetrics M(F);
      const QString Shown = M.elidedText(Part, Qt::ElideRight, Right - X);
      Painter->drawText(QRect(X, O.rect.top() + 1, Right - X, O.rect.height() - 1),
                        Qt::AlignLeft | Qt::AlignVCenter, Shown);
      X += M.horizontalAdvance(Shown); // the parts of one word stay together
    };
    Draw(S.Before, false);
    Draw(S.Match, true);
    Draw(S.After, false);
    // Pairs with save above, so the bold font and the pen do not carry over to the next cell.
    Painter->restore();
  }

private:
  TSearchFM* FForm;
};

TSearchFM::TSearchFM(QWidget* Parent)
    : QWidget(Parent), tbSearch(new QToolBar(this)), cbFind(new QComboBox(this)),
      lbMore(new QLabel(this)), grSearch(new TDBGrid(this)),
      taSearch(ListDataSet(this, QStringLiteral("taSearch"), QStringLiteral("GridSearch;1"),
                           cmdStoredProc)),
      dsSearch(new TDataSource(this)) {
  setObjectName(QStringLiteral("SearchFM"));
  dsSearch->SetDataSet(taSearch);

  acFind = ToolAction(this, "acFind", QStringLiteral("Найти"), Img::Find, QStringLiteral("Поиск."));
  acGoTree = ToolAction(this, "acGoTree", QStringLiteral("Размещение"), Img::GoPlace,
                        QStringLiteral("Переход в \"Размещение техники\""));
  acGoDocument = ToolAction(this, "acGoDocument", QStringLiteral("Документ"), Img::GoDocument,
                            QStringLiteral("Переход в \"Документ\""));
  acGoModel = ToolAction(this, "acGoModel", QStringLiteral("Модель"), Img::GoModel,
                         QStringLiteral("Переход в \"Модель\""));
  tbSearch->addAction(acFind);
  tbSearch->addSeparator();
  tbSearch->addActions({acGoTree, acGoDocument, acGoModel});

  cbFind->setObjectName(QStringLiteral("cbFind"));
  cbFind->setEditable(true);
  // The default completer would finish a typed text from the history, and the longer text would
  // then be searched for.
  cbFind->setCompleter(nullptr);
  // Enter must not add the text to the list; the history grows through RememberText alone.
  cbFind->setInsertPolicy(QComboBox::NoInsert);
  // Equal to HistorySize, so the whole history drops down without scrolling.
  cbFind->setMaxVisibleItems(16);
  cbFind->lineEdit()->setPlaceholderText(
      QStringLiteral("Что найти: часть названия, номера, имени — не меньше двух знаков"));
  lbMore->setObjectName(QStringLiteral("lbMore"));
  lbMore->setText(QStringLiteral("Показаны первые 1000 совпадений: уточните запрос"));
  lbMore->hide();

  grSearch->setObjectName(QStringLiteral("grSearch"));
  grSearch->SetDataSource(dsSearch);
  grSearch->SetColumns({{QStringLiteral("Kind"), QStringLiteral("Вид"), 20, Qt::AlignCenter},
                        {QStringLiteral("Name"), QStringLiteral("Найдено"), 140}});
  // Copied or saved, the picture of a hit's kind is its word.
  grSearch->OnExportText = [](int, int Column, const QString& Shown) {
    return Column == 0 ? KindWord(Shown) : Shown;
  };
  grSearch->SetShowTitles(false);
  grSearch->SetFitColumns(true);
  grSearch->OnCellStyle = [](int, int Column, QStyleOptionViewItem& Option) {
    if (Column != 0) return;
    const int Picture = PictureOf(Option.text);
    // The letter is removed before the picture is checked, so a hit of an unknown kind has an
    // empty cell.
    Option.text.clear();
    if (Picture < 0) return;
    Option.icon = ToolBarIcon(Picture);
    Option.features |= QStyleOptionViewItem::HasDecoration;
    Option.decorationAlignment = Qt::AlignCenter;
  };
  grSearch->setItemDelegateForColumn(1, new TNameDelegate(this));

  auto* L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->addWidget(tbSearch);
  L->addWidget(cbFind);
  L->addWidget(lbMore);
  L->addWidget(grSearch, 1);
  AddQuickFilter(grSearch);

  connect(acFind, &QAction::triggered, this, [this] { Guard([&] { Find(); }); });
  connect(cbFind->lineEdit(), &QLineEdit::returnPressed, acFind, [this] {
    if (acFind->isEnabled()) acFind->trigger();
  });
  // A changed text makes the hits stale: they go, and the jumps with them.
  connect(cbFind, &QComboBox::editTextChanged, this, [this] {
    // Choosing a line of the history also comes here: it closes the old hits but does not start a
    // search.
    taSearch->Close();
    lbMore->hide();
    UpdateActions();
  });
  connect(acGoTree, &QAction::triggered, this, [this] { Guard([&] { GoTree(); }); });
  connect(acGoDocument, &QAction::triggered, this, [this] { Guard([&] { GoDocument(); }); });
  connect(acGoModel, &QAction::triggered, this, [this] { Guard([&] { GoModel(); }); });
  connect(dsSearch, &TDataSource::DataChange, this, [this] { UpdateActions(); });
  connect(grSearch, &TDBGrid::RowDoubleClicked, acGoTree, &QAction::trigger);

  stSearch.Add(
      QStringLiteral("cbFind.Items"), [this] { return History(); },
      [this](const QVariant& V) {
        // Adding items to an empty box makes the first one current and puts it in the edit line,
        // so the text is cleared afterwards. The signals stay blocked throughout, and the buttons
        // are set by UpdateActions after Restore.
        const QSignalBlocker Quiet(cbFind);
        cbFind->addItems(V.toStringList());
        cbFind->setEditText(QString());
      });
  stSearch.Restore();
  UpdateActions();
}

TSearchFM::~TSearchFM() {
  // History reads cbFind, a child widget that is deleted only after this body has run.
  stSearch.SaveIfNeeded();
}

QString TSearchFM::Text() const {
  return cbFind->currentText().trimmed();
}

TSearchFM::TSplit TSearchFM::SplitName(const QString& Name, const QString& Text) {
  // The search is done on the folded copies and the cuts on the original name. "чет" in "Счётчик"
  // is found at 1 in "счетчик", which gives "С", "чёт" and "чик".
  const QString Wanted = TBackEnd::FoldText(Text.trimmed());
  // Folding keeps every letter one character long, so positions carry over.
  const QString Folded = TBackEnd::FoldText(Name);
  // If folding changed the length, positions would not fit the original name, so it is treated as
  // having no match and is drawn whole.
  const qsizetype At =
      Wanted.isEmpty() || Folded.size() != Name.size() ? -1 : Folded.indexOf(Wanted);
  if (At < 0) return {Name, QString(), QString()};
  return {Name.left(At), Name.mid(At, Wanted.size()), Name.mid(At + Wanted.size())};
}

void TSearchFM::Find() {
  // Counted after trimming: one letter between spaces starts no search and leaves the list as it
  // is.
  if (Text().size() < 2) return;
  TBusy Busy;
  OpenWithParams(taSearch, {Text()});
  // Nothing found is said, not left to an empty list.
  const bool More = taSearch->Parameters().ParamByName(QStringLiteral("@More")).Value().toBool();
  lbMore->setText(HasRecords(taSearch) ? QStringLiteral("Показаны первые 1000 совпадений: уточните запрос")
                                       : QStringLiteral("Ничего не найдено"));
  // The label serves two cases: rows with More set, and no rows. With rows and no More, the text
  // set above stays hidden.
  lbMore->setVisible(More || !HasRecords(taSearch));
  UpdateActions();
}

QStringList TSearchFM::History() const {
  QStringList R;
  for (int I = 0; I < cbFind->count(); ++I)
    R.append(cbFind->itemText(I));
  return R;
}

void TSearchFM::RememberText() {
  const QString T = Text();
  // A text already in the history keeps its place and is not moved to the end. The comparison is
  // exact, so another letter case makes a new line.
  if (T.isEmpty() || History().contains(T)) return;
  // Adding or removing items can change the edit line. Unblocked, that would close taSearch, and
  // the jumps still have to read its current row after this call.
  const QSignalBlocker Quiet(cbFind);
  const QString Shown = cbFind->currentText();
  cbFind->addItem(T);
  while (cbFind->count() > HistorySize)
    cbFind->removeItem(0);
  cbFind->setEditText(Shown);
}

void TSearchFM::UpdateActions() {
  acFind->setEnabled(Text().size() >= 2);
  const bool Rows = HasRecords(taSearch);
  acGoTree->setEnabled(Rows);
  // The field is read only when there is a row. A hit whose Model and Document are both Null
  // leaves just the jump to the tree.
  acGoModel->setEnabled(Rows && !taSearch->FieldByName(QStringLiteral("Model"))->IsNull());
  acGoDocument->setEnabled(Rows && !taSearch->FieldByName(QStringLiteral("Document"))->IsNull());
}

void TSearchFM::GoTree() {
  if (!HasRecords(taSearch)) return;
  RememberText();
  const QString Kind = taSearch->FieldByName(QStringLiteral("Kind"))->AsString();
  const int Id = taSearch->FieldByName(QStringLiteral("ID"))->AsInteger();
  // The list mixes several kinds of objects, so the letter goes along with the number.
  Navigator().ShowPlace(Kind, Id);
}

void TSearchFM::GoModel() {
  if (!HasRecords(taSearch)) return;
  RememberText();
  // The jump passes the hit's own ID; the Model field only decides whether the button is enabled.
  const int Id = taSearch->FieldByName(QStringLiteral("ID"))->AsInteger();
  Navigator().ShowModelEntry(Id);
}

void TSearchFM::GoDocument() {
  if (!HasRecords(taSearch)) return;
  RememberText();
  // Here too the hit's ID is passed, not the value of the Document field.
  const int Id = taSearch->FieldByName(QStringLiteral("ID"))->AsInteger();
  Navigator().ShowComponentDocument(Id);
}

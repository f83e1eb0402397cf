/*
 * Fills a small panel with one node's card, taken row by row from the NodeCard procedure. ShowNode
 * rebuilds the form on each call, and a value with a Jump becomes a link whose address packs a
 * kind and two keys. A click on it comes back through Jump, which unpacks the address and hands
 * the keys to the Navigator. Lines reads the card back from the widgets, not from the data set.
 */
#include "frNodeCard.h"

#include "DataSet.h"
#include "DataSetFactory.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "Navigator.h"

#include <QFormLayout>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

TNodeCardFR::TNodeCardFR(QWidget* Parent)
    : QFrame(Parent), laTitle(new QLabel(this)), loCard(new QFormLayout),
      spNodeCard(ProcedureDataSet(this, "spNodeCard", "NodeCard")) {
  setObjectName(QStringLiteral("frNodeCard"));
  setFrameShape(QFrame::StyledPanel);
  laTitle->setObjectName(QStringLiteral("laTitle"));
  QFont Bold = laTitle->font();
  Bold.setBold(true);
  laTitle->setFont(Bold);
  loCard->setLabelAlignment(Qt::AlignLeft);
  loCard->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(6, 4, 6, 4);
  Layout->addWidget(laTitle);
  Layout->addLayout(loCard);
  Layout->addStretch();
}

void TNodeCardFR::ShowNode(const QString& Kind, int ID) {
  // removeRow deletes the row's labels as well as taking them out of the layout, so the previous
  // node's links and their connections go with them.
  while (loCard->rowCount() > 0)
    loCard->removeRow(0);
  laTitle->clear();
  // The old rows and title are already gone here, so any other kind leaves an empty card and needs
  // only the data set closed.
  if (Kind != u"D" && Kind != u"W" && Kind != u"V") {
    spNodeCard->Close();
    return;
  }
  OpenWithParams(spNodeCard, {Kind, ID});
  bool First = true;
  for (spNodeCard->First(); !spNodeCard->Eof(); spNodeCard->Next()) {
    const QString Caption = spNodeCard->FieldByName(QStringLiteral("Caption"))->AsString();
    const QString Value = spNodeCard->FieldByName(QStringLiteral("Value"))->AsString();
    // The first row goes to the title alone: its Jump is not read, so the title is never a link.
    if (First) {
      // The first line names the node.
      laTitle->setText(Caption + QStringLiteral(": ") + Value);
      First = false;
      continue;
    }
    auto* Shown = new QLabel(this);
    Shown->setWordWrap(true);
    const QString Target = spNodeCard->FieldByName(QStringLiteral("Jump"))->AsString().trimmed();
    if (Target.isEmpty()) {
      Shown->setText(Value);
      Shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    } else {
      // The value becomes markup here and must be escaped. Jump "O" with keys 12 and 3 gives the
      // address "O:12:3", the form Jump splits again.
      Shown->setTextFormat(Qt::RichText);
      Shown->setText(QStringLiteral("<a href=\"%1:%2:%3\">%4</a>")
                         .arg(Target)
                         .arg(spNodeCard->FieldByName(QStringLiteral("JumpKey"))->AsInteger())
                         .arg(spNodeCard->FieldByName(QStringLiteral("JumpKey2"))->AsInteger())
                         .arg(Value.toHtmlEscaped()));
      Shown->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
      connect(Shown, &QLabel::linkActivated, this,
              [this](const QString& Link) { Guard([&] { Jump(Link); }); });
    }
    loCard->addRow(Caption + QLatin1Char(':'), Shown);
  }
}

QStringList TNodeCardFR::Lines() const {
  QStringList Result;
  if (!laTitle->text().isEmpty()) Result << laTitle->text();
  for (int Row = 0; Row < loCard->rowCount(); ++Row) {
    auto* Caption = qobject_cast<QLabel*>(loCard->itemAt(Row, QFormLayout::LabelRole)->widget());
    auto* Value = qobject_cast<QLabel*>(loCard->itemAt(Row, QFormLayout::FieldRole)->widget());
    if (!Caption || !Value) continue;
    QString Text = Value->text();
    // ShowNode sets RichText on links only, so the format tells the two kinds of value apart.
    // Reading the markup back also undoes the escaping: "A &amp; B" becomes "A & B".
    if (Value->textFormat() == Qt::RichText) // a link: its text
      Text = QTextDocumentFragment::fromHtml(Text).toPlainText();
    Result << Caption->text() + QLatin1Char(' ') + Text;
  }
  return Result;
}

void TNodeCardFR::Jump(const QString& Link) {
  const QStringList Parts = Link.split(QLatin1Char(':'));
  if (Parts.size() != 3) return;
  const QString Kind = Parts[0];
  const int Key = Parts[1].toInt(), Key2 = Parts[2].toInt();
  // Only "O" uses the second key, and an unknown kind does nothing.
  if (Kind == u"D" || Kind == u"W" || Kind == u"V")
    Navigator().ShowPlace(Kind, Key);
  else if (Kind == u"U")
    Navigator().ShowUserWorkplace(Key);
  else if (Kind == u"N")
    Navigator().ShowNetDevice(Key);
  else if (Kind == u"O")
    Navigator().ShowDocument(Key, Key2);
}

// Every text a procedure gives the program, on the demo organisation, is
// text as written: no UTF-8 read as Latin-1 on the way ("№" seen as "â"
// and two control characters).
#include "DemoData.h"
#include "Exceptions.h"
#include "Field.h"
#include "ProcCatalogue.h"
#include "ServerFixture.h"

#include <QDate>

namespace {

using TextResults = TServerTest;
VX_INSTANTIATE_ENGINES(TextResults);

// A character of the C1 block: never in the register's texts, always in a
// text whose UTF-8 was read as Latin-1.
bool Garbled(const QString& Text) {
  for (const QChar C : Text)
    if (C.unicode() >= 0x80 && C.unicode() <= 0x9f) return true;
  return false;
}

TEST_P(TextResults, EveryProcedureGivesTextAsWritten) {
  DemoData::Fill(*Db);
  // Arguments tried in turn: keys the demo has, each class letter, a few
  // fragments a user would search for.
  const QList<int> Keys{1, 2, 3, 5, 8, 13, 21};
  const QStringList Letters{QStringLiteral("D"), QStringLiteral("H"), QStringLiteral("M"),
                            QStringLiteral("S")};
  const QStringList Texts{QStringLiteral("ПК"), QStringLiteral("10"), QStringLiteral("Бух"),
                          QStringLiteral("Samsung")};
  int Rows = 0, Numbered = 0;
  for (const QString& Name : TProcCatalogue::Instance().Names()) {
    const TProcDef& Def = TProcCatalogue::Instance().Get(Name);
    if (Def.Writes) continue;
    for (int Round = 0; Round < Keys.size(); ++Round) {
      TDataSet D;
      D.SetConnection(Db);
      D.SetCommandType(cmdStoredProc);
      D.SetReadOnly(true);
      D.SetCommandText(Name + QStringLiteral(";1"));
      for (const TParameter& P : Def.Params) {
        if (P.Direction() == pdOutput) continue;
        QVariant V;
        if (IsTextType(P.DataType()))
          V = P.Size() == 1 ? Letters[Round % Letters.size()] : Texts[Round % Texts.size()];
        else if (P.DataType() == ftBoolean)
          V = Round % 2 == 0;
        else if (P.DataType() == ftDate || P.DataType() == ftDateTime)
          V = QDate::currentDate();
        else
          V = Keys[Round];
        D.Parameters().ParamByName(P.Name()).SetValue(V);
      }
      try {
        D.Open();
      } catch (const Exception&) {
        continue; // arguments this procedure refuses
      }
      for (D.First(); !D.Eof(); D.Next()) {
        ++Rows;
        for (int F = 0; F < D.FieldCount(); ++F) {
          TField* Field = D.Fields(F);
          if (!IsTextType(Field->DataType())) continue;
          const QString Text = Field->AsString();
          EXPECT_FALSE(Garbled(Text)) << Name.toStdString() << "." << Field->FieldName().toStdString()
                                      << ": " << Text.toStdString();
          Numbered += Text.contains(QStringLiteral("№")) ? 1 : 0;
        }
      }
    }
  }
  EXPECT_GT(Rows, 1000) << "the walk reached the demo's rows";
  EXPECT_GT(Numbered, 0) << "texts with \"№\" among them";
}

} // namespace

// The uploader of program versions: its histories, the notes' decoding and
// the signed rows it stores.
#include "DataSet.h"
#include "KovraUpdate.h"
#include "LoadMain.h"
#include "RegisterTest.h"
#include "TestProgram.h"
#include "Exceptions.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

TEST(LoadHistory, NewestFirstEightAtMostCaseIgnored) {
  QComboBox Box;
  Box.setEditable(true);
  Box.setMaxVisibleItems(8);
  // Nine entries go into a history of eight, so "/p/1" drops out and "/p/2" ends up last.
  for (int I = 1; I <= 9; ++I) {
    Box.setEditText(QStringLiteral("/p/%1").arg(I));
    AddComboHistory(&Box);
  }
  ASSERT_EQ(Box.count(), 8) << "the ninth pushes the oldest out";
  EXPECT_EQ(Box.itemText(0), QStringLiteral("/p/9"));
  EXPECT_EQ(Box.itemText(7), QStringLiteral("/p/2"));
  // addItem goes past the history's limit, so the box holds nine entries here. The next
  // AddComboHistory must find this entry despite the different case, move it to the top and bring
  // the count back to eight.
  Box.addItem(QStringLiteral("/P/Prog"));
  Box.setEditText(QStringLiteral("/p/prog"));
  AddComboHistory(&Box);
  EXPECT_EQ(Box.itemText(0), QStringLiteral("/P/Prog")) << "moved up with its own case";
  EXPECT_EQ(Box.currentText(), QStringLiteral("/P/Prog"));
  EXPECT_EQ(Box.findText(QStringLiteral("/P/Prog"), Qt::MatchFixedString | Qt::MatchCaseSensitive),
            0);
  EXPECT_EQ(Box.count(), 8);
  // An empty text is not an entry: it neither adds a line nor pushes one out.
  Box.setEditText(QString());
  AddComboHistory(&Box);
  EXPECT_EQ(Box.count(), 8);
}

TEST(LoadNotes, Utf8OrWindows1251) {
  EXPECT_EQ(DecodeNotes(QStringLiteral("Исправлена печать").toUtf8()),
            QStringLiteral("Исправлена печать"));
  // "Привет, ёж" in Windows-1251.
  EXPECT_EQ(DecodeNotes(QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xB8\xE6")),
            QStringLiteral("Привет, ёж"));
}

class Load : public TRegisterTest {
protected:
  // Creates or overwrites the file and returns its full path, ready for an edit box. EXPECT is
  // used because ASSERT cannot return from a function with a result.
  QString Write(const QString& Name, const QByteArray& Bytes) {
    QFile F(Dir.filePath(Name));
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
    return F.fileName();
  }
  QTemporaryDir Dir;
};
VX_INSTANTIATE_ENGINES(Load);

// The steps share one window, one key file and one table, so their order matters: each count and
// ID checked below depends on what the earlier steps stored or refused.
TEST_P(Load, StoresSignedRowsAndReplacesAVersionInPlace) {
  TLoadFM F(Db);
  EXPECT_EQ(F.windowType(), Qt::Dialog);
  EXPECT_EQ(F.windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
            Qt::WindowCloseButtonHint)
      << "a dialog's frame with the close box alone";
  // The file does not exist yet: NewKey() creates it at this path and shows the public half in
  // edPublic, which the signature checks below use.
  F.edKey->setText(Dir.filePath(QStringLiteral("admin.pem")));
  F.NewKey();
  const QString Public = F.edPublic->text();
  ASSERT_FALSE(Public.isEmpty());
  EXPECT_THROW(F.NewKey(), std::exception) << "an existing key is never overwritten";

  // Nothing to store: nothing done, history unchanged.
  F.cbProgramm->setEditText(Dir.filePath(QStringLiteral("none")));
  // The bytes are "Новое" in Windows-1251. The notes box keeps this file for the later saves, and
  // the "Change" column is compared with the decoded text.
  F.cbChange->setEditText(Write(QStringLiteral("notes.txt"), "\xCD\xEE\xE2\xEE\xE5"));
  EXPECT_FALSE(F.SaveProgramm());
  EXPECT_EQ(F.cbProgramm->count(), 0);

  // A program without a version note is no version: refused, nothing stored.
  F.cbProgramm->setEditText(Write(QStringLiteral("Vantorix"), TestProgram(QString())));
  EXPECT_THROW(F.SaveProgramm(), Exception);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "VXProgramm")")).toInt(), 0);

  // Stored under the key its note gives, signed with name, key and bytes.
  const QString Key = QStringLiteral("2.0.00000001");
  F.cbProgramm->setEditText(Write(QStringLiteral("Vantorix"), TestProgram("2.0.0.1", "one")));
  ASSERT_TRUE(F.SaveProgramm());
  const QVariant Id =
      Value(QStringLiteral(R"(SELECT "ID" FROM "VXProgramm" WHERE "Version" = ?)"), {Key});
  ASSERT_TRUE(Id.isValid());
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "Change" FROM "VXProgramm" WHERE "ID" = ?)"), {Id}),
            QStringLiteral("Новое"));
  // Same version, other body: the save must update the existing row, so the count stays 1 and the
  // ID stays the same while the bytes change.
  const QByteArray Two = TestProgram("2.0.0.1", "two");
  F.cbProgramm->setEditText(Write(QStringLiteral("Vantorix"), Two));
  ASSERT_TRUE(F.SaveProgramm());
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "VXProgramm")")).toInt(), 1);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "ID" FROM "VXProgramm")")), Id) << "the row kept";
  const QByteArray Program =
      Value(QStringLiteral(R"(SELECT "Programm" FROM "VXProgramm")")).toByteArray();
  EXPECT_EQ(Program, Two);
  const QByteArray Signature =
      Value(QStringLiteral(R"(SELECT "Signature" FROM "VXProgramm")")).toByteArray();
  QString Why;
  // The stamp is made from the bytes read back from the database, so this also shows that program
  // and signature came through the storage unchanged.
  EXPECT_TRUE(VerifyProgramSignature(TProgramStamp::Of(Key, Program), Signature, Public, Why))
      << Why.toStdString();
  // The signature is of this program under this key, and no other.
  EXPECT_FALSE(VerifyProgramSignature(TProgramStamp::Of(QStringLiteral("3.0.00000001"), Program),
                                      Signature, Public, Why));
  // "update" is the key of the updater's row, so a signed program must not pass as the updater.
  EXPECT_FALSE(VerifyProgramSignature(TProgramStamp::Of(QStringLiteral("update"), Program),
                                      Signature, Public, Why));

  F.cbUpdate->setEditText(Write(QStringLiteral("update"), "updater"));
  ASSERT_TRUE(F.SaveUpdate());
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "Programm" FROM "VXProgramm" WHERE "Version" = 'update')"))
                .toByteArray(),
            QByteArray("updater"));

  // Without a key nothing is stored unsigned.
  F.edKey->clear();
  // The row already holds "updater" from the signed save; finding it again afterwards shows that
  // the refused save did not overwrite it.
  F.cbUpdate->setEditText(Write(QStringLiteral("update"), "unsigned"));
  EXPECT_THROW(F.SaveUpdate(), std::exception);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "Programm" FROM "VXProgramm" WHERE "Version" = 'update')"))
                .toByteArray(),
            QByteArray("updater"));
}

} // namespace

// The user card editor and its password buttons.
#include "DBControls.h"
#include "DataSet.h"
#include "PlacementFixture.h"
#include "Secrets.h"
#include "dgUserEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using UserCard = TPlacementTest;
VX_INSTANTIATE_ENGINES(UserCard);

namespace {

// True only when login, domain and name are all read-only and painted in the dialog's button
// colour. One field failing either check makes it false, so a false result does not prove that
// every field is open.
bool Locked(TUserEditDG* D) {
  bool All = true;
  for (QLineEdit* E : {static_cast<QLineEdit*>(D->edLogin), static_cast<QLineEdit*>(D->edDomain),
                       static_cast<QLineEdit*>(D->edName)})
    All = All && E->isReadOnly() &&
          E->palette().color(QPalette::Base) == D->palette().color(QPalette::Button);
  return All;
}

} // namespace

TEST_P(UserCard, ANewCardWithGeneratedPasswordsAndTheDomainLock) {
  QString Mail;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TUserEditDG*>(W);
      EXPECT_FALSE(D->cbDomain->isChecked());
      EXPECT_FALSE(D->edLogin->isReadOnly());
      D->edLogin->setText(QStringLiteral("petrov"));
      // setText does not emit editingFinished, so the test emits it to let the card react as it
      // would when the user leaves the field.
      D->edLogin->editingFinished();
      D->btUserPass->click();
      const QString Pass = D->edPass->text();
      EXPECT_EQ(Pass.size(), 4);
      D->btCreatePass->click();
      Mail = D->edMailPass->text();
      D->btCreatePass->click();
      EXPECT_NE(D->edMailPass->text(), Mail) << "a second press draws again";
      // Read again because this last draw is the one that gets saved and is compared with the
      // opened MailPass below.
      Mail = D->edMailPass->text();
      D->btSkypePass->click();
      EXPECT_EQ(D->edSkypePass->text().size(), 8);
      D->cbDomain->click();
      EXPECT_TRUE(Locked(D));
      // The box ends unticked, which is why DomainSource is expected false after the save.
      D->cbDomain->click();
      EXPECT_FALSE(Locked(D)) << "unticked: unlocked at once";
      D->btSave->click();
    });
    EXPECT_TRUE(TUserEditDG::Run(-1));
  }
  // The instance outlives the closed dialog and its data set still stands on the saved record,
  // which gives the new card's ID.
  const int Id = TUserEditDG::Instance()->taData->FieldByName(QStringLiteral("ID"))->AsInteger();
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "Login" FROM "User" WHERE "ID" = ?)"), {Id}).toString(),
            QStringLiteral("petrov"));
  // Stored sealed: the key opens it.
  EXPECT_EQ(Secrets::Open(
                Value(QStringLiteral(R"(SELECT "MailPass" FROM "User" WHERE "ID" = ?)"), {Id})
                    .toString()),
            Mail);
  EXPECT_FALSE(
      Value(QStringLiteral(R"(SELECT "DomainSource" FROM "User" WHERE "ID" = ?)"), {Id}).toBool());

  // A card of the domain opens locked.
  Db->Execute(QStringLiteral(R"(UPDATE "User" SET "DomainSource" = ? WHERE "ID" = ?)"), {true, Id});
  TNextModal Helper([&](QWidget* W) {
    auto* D = static_cast<TUserEditDG*>(W);
    EXPECT_TRUE(D->cbDomain->isChecked());
    EXPECT_TRUE(Locked(D));
    D->btCancel->click();
  });
  EXPECT_FALSE(TUserEditDG::Run(Id));
  EXPECT_TRUE(Messages.isEmpty());
}

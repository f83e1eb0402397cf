#pragma once

#include "PropStorage.h"

#include <QWidget>

class QAction;
class QDateEdit;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TDBGrid;
class TDataSet;
class TDataSource;

/// The documents tab: the incoming documents, newest first, with supplier
/// and total, and the positions of the current one below.
class TDocumentListFM : public QWidget {
  Q_OBJECT
public:
  explicit TDocumentListFM(QWidget* Parent = nullptr);
  ~TDocumentListFM() override;

  /// Re-queries and stands on the document (-1: the current one) and, when
  /// IDPos > 0, on that position number.
  void RefreshDoc(int ID, int IDPos);
  /// Stands on the document and position by which the entry came; -1 does nothing.
  void RefreshComponent(int Component);
  /// The enable rules.
  void UpdateActions();

  QToolBar* tbDoc;
  QAction *acInsertDoc, *acEditDoc, *acDeleteDoc, *acDocPrint, *acRefreshDoc, *acGoDevice,
      *acDocKind, *acDocTrademark, *acDocShipper;
  QDateEdit* dtDoc;
  QToolButton* btChain;
  QMenu* pmChain;
  TDBGrid* grDoc;
  TDBGrid* grSpec;
  QSplitter* spDoc;
  TDataSet *taDoc, *taSpec;
  TDataSource *dsDoc, *dsSpec;

private:
  void Perform(QAction* A, void (TDocumentListFM::*Slot)());
  void InsertDoc();
  void EditDoc();
  void DeleteDoc();
  void PrintDoc();
  void GoDevice();
  void DateChanged();

  TPropStorage stDoc{QStringLiteral("Document.Form")};
};

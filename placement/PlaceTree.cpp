/*
 * Keeps departments, workplaces and devices as a tree that Qt views read through the item model
 * interface. Nodes sit in one vector and are named by their position in it; each holds its parent,
 * its row among its siblings and its children, while a hash leads from letter and key to a node.
 * Load, or BeginRebuild, Add and EndRebuild in that order, fills the tree. Remove takes nodes out
 * of the lists but leaves their slots, so the numbers of other nodes stay good until the next
 * rebuild.
 */
#include "PlaceTree.h"

#include "DataSet.h"
#include "KovraImages.h"
#include "Variant.h"

TPlaceTreeModel::TPlaceTreeModel(QObject* Parent) : QAbstractItemModel(Parent) {
  FIcons[0] = ToolBarIcon(Img::Folder);
  FIcons[1] = ToolBarIcon(Img::AddWorkplace);
  FIcons[2] = ToolBarIcon(Img::AddDevice);
}

// The letter's code goes into the upper 32 bits and the key into the lower: "W" with 5 gives (87
// << 32) | 5. The cast to quint32 keeps the sign of a negative key out of the letter's half.
quint64 TPlaceTreeModel::Key(const QString& Kind, int Id) {
  return (quint64(Kind.isEmpty() ? 0 : Kind.at(0).unicode()) << 32) | quint32(Id);
}

void TPlaceTreeModel::BeginRebuild() {
  beginResetModel();
  FNodes.clear();
  FTop.clear();
  FIndex.clear();
  FLive = 0;
}

void TPlaceTreeModel::EndRebuild() {
  endResetModel();
}

void TPlaceTreeModel::Load(const TDataSet& Rows) {
  const int Caption = Rows.FieldByName(QStringLiteral("Caption"))->Index();
  const int Id = Rows.FieldByName(QStringLiteral("ID"))->Index();
  const int Higher = Rows.FieldByName(QStringLiteral("Higher"))->Index();
  const int Letter = Rows.FieldByName(QStringLiteral("Kind"))->Index();
  BeginRebuild();
  const int Count = Rows.RecordCount();
  for (int R = 0; R < Count; ++R) {
    const QString K = Rows.RowValue(R, Letter).toString().left(1);
    const QVariant I = Rows.RowValue(R, Id);
    const QVariant H = Rows.RowValue(R, Higher);
    if (K.isEmpty() || VarIsClear(I)) continue;
    // A missing parent key counts as 0, and 0 means top level.
    const TReference Ref{K, I.toInt(), VarIsClear(H) ? 0 : H.toInt()};
    // A device hangs under its workplace, anything else under its department.
    const int Parent =
        Ref.Higher == 0 ? -1
                        : Find(K == u"V" ? QStringLiteral("W") : QStringLiteral("D"), Ref.Higher);
    Add(Ref, Rows.RowValue(R, Caption).toString(), Parent);
  }
  EndRebuild();
}

int TPlaceTreeModel::Add(const TReference& Ref, const QString& Caption, int Parent) {
  const int Node = int(FNodes.size());
  TNode N;
  N.Ref = Ref;
  N.Caption = Caption;
  N.Parent = Parent;
  FNodes.push_back(std::move(N));
  // Only now: adding may have moved the nodes.
  QList<int>& Siblings = Parent < 0 ? FTop : FNodes[size_t(Parent)].Children;
  FNodes.back().Row = int(Siblings.size());
  Siblings.append(Node);
  ++FLive;
  // Keys are unique per letter; should one come twice, the later node in display order wins.
  const quint64 K = Key(Ref.Kind, Ref.Id);
  // After compares rows and parents, so the node must already have its place among its siblings
  // here.
  auto It = FIndex.find(K);
  if (It == FIndex.end())
    FIndex.insert(K, Node);
  else if (After(Node, *It))
    *It = Node;
  return Node;
}

QList<int> TPlaceTreeModel::Path(int Node) const {
  QList<int> Rows;
  for (int N = Node; N >= 0; N = FNodes[size_t(N)].Parent)
    Rows.prepend(FNodes[size_t(N)].Row);
  return Rows;
}

// Paths compare row by row from the top: the third child of the second top-level node has [1, 2],
// which comes after its parent's [1] and before [2].
bool TPlaceTreeModel::After(int A, int B) const {
  return Path(B) < Path(A);
}

int TPlaceTreeModel::Find(const QString& Kind, int Id) const {
  const auto It = FIndex.constFind(Key(Kind, Id));
  return It == FIndex.constEnd() ? -1 : *It;
}

const QList<int>& TPlaceTreeModel::ChildList(int Parent) const {
  return Parent < 0 ? FTop : FNodes[size_t(Parent)].Children;
}

int TPlaceTreeModel::FirstNode() const {
  return FTop.isEmpty() ? -1 : FTop.first();
}

int TPlaceTreeModel::PreviousNode(int Node) const {
  const TNode& N = FNodes[size_t(Node)];
  // A first child follows its parent directly; for the first top-level node the parent is -1, the
  // answer for "none".
  if (N.Row == 0) return N.Parent;
  int Prev = ChildList(N.Parent)[N.Row - 1];
  while (!FNodes[size_t(Prev)].Children.isEmpty())
    Prev = FNodes[size_t(Prev)].Children.last();
  return Prev;
}

void TPlaceTreeModel::Forget(int Node) {
  TNode& N = FNodes[size_t(Node)];
  for (int C : std::as_const(N.Children))
    Forget(C);
  const quint64 K = Key(N.Ref.Kind, N.Ref.Id);
  // With a key that came twice, the entry may belong to the other node and must then stay.
  if (FIndex.value(K, -1) == Node) FIndex.remove(K);
  N.Live = false;
  --FLive;
}

void TPlaceTreeModel::Remove(int Node) {
  const TNode& N = FNodes[size_t(Node)];
  const int Parent = N.Parent, Row = N.Row;
  beginRemoveRows(Parent < 0 ? QModelIndex() : IndexOf(Parent), Row, Row);
  Forget(Node);
  QList<int>& Siblings = Parent < 0 ? FTop : FNodes[size_t(Parent)].Children;
  Siblings.removeAt(Row);
  // Rows are positions in the sibling list, so later siblings move up by one: after removing row 1
  // of four, rows 2 and 3 become 1 and 2.
  for (int R = Row; R < Siblings.size(); ++R)
    FNodes[size_t(Siblings[R])].Row = R;
  endRemoveRows();
}

QModelIndex TPlaceTreeModel::IndexOf(int Node) const {
  // A parent of -1 ends here too, so parent() gives a top-level node the invalid index that Qt
  // takes for the root.
  if (Node < 0 || Node >= int(FNodes.size()) || !FNodes[size_t(Node)].Live) return QModelIndex();
  return createIndex(FNodes[size_t(Node)].Row, 0, quintptr(Node));
}

int TPlaceTreeModel::NodeOf(const QModelIndex& Index) const {
  return Index.isValid() && Index.model() == this ? int(Index.internalId()) : -1;
}

QModelIndex TPlaceTreeModel::index(int Row, int Column, const QModelIndex& Parent) const {
  if (Column != 0 || Row < 0) return QModelIndex();
  const QList<int>& List = ChildList(NodeOf(Parent));
  if (Row >= List.size()) return QModelIndex();
  return createIndex(Row, 0, quintptr(List[Row]));
}

QModelIndex TPlaceTreeModel::parent(const QModelIndex& Child) const {
  const int Node = NodeOf(Child);
  return Node < 0 ? QModelIndex() : IndexOf(FNodes[size_t(Node)].Parent);
}

int TPlaceTreeModel::rowCount(const QModelIndex& Parent) const {
  if (Parent.column() > 0) return 0;
  return int(ChildList(NodeOf(Parent)).size());
}

int TPlaceTreeModel::columnCount(const QModelIndex&) const {
  return 1;
}

QVariant TPlaceTreeModel::data(const QModelIndex& Index, int Role) const {
  const int Node = NodeOf(Index);
  if (Node < 0) return QVariant();
  const TNode& N = FNodes[size_t(Node)];
  if (Role == Qt::DisplayRole) return N.Caption;
  if (Role == Qt::DecorationRole) {
    // The icon of a letter: its position in "DWV"; none for another letter.
    const qsizetype Icon = QStringLiteral("DWV").indexOf(N.Ref.Kind);
    // Searching for an empty string finds it at 0, so an empty letter is tested apart, or it would
    // get the department's icon.
    return Icon >= 0 && !N.Ref.Kind.isEmpty() ? QVariant(FIcons[Icon]) : QVariant();
  }
  return QVariant();
}

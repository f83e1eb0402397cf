#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <vector>

/// What a node of the placement tree stands for: its letter ("D" department,
/// "W" workplace, "V" device), its key and its parent's key.
struct TReference {
  QString Kind;
  int Id = 0;
  int Higher = 0;
};

/// The placement tree as an item model: nodes kept in one array, found by
/// their letter and key through an index instead of a scan.
class TDataSet;

class TPlaceTreeModel : public QAbstractItemModel {
  Q_OBJECT
public:
  explicit TPlaceTreeModel(QObject* Parent = nullptr);

  /// Replaces the nodes by the rows of the open data set (Caption, ID,
  /// Higher, Kind), in one reset; a row that cannot be a node (no letter,
  /// no key) is left out, and a node whose parent is not (yet) there goes
  /// to the top.
  void Load(const TDataSet& Rows);
  /// Empties the model and announces a reset; EndRebuild ends it.
  void BeginRebuild();
  void EndRebuild();
  /// Adds a node as the last child of Parent (-1: the last top-level node)
  /// during a rebuild; returns the node.
  int Add(const TReference& Ref, const QString& Caption, int Parent);
  /// The node of that letter and key; when several have them, the last in
  /// display order. -1 when there is none.
  int Find(const QString& Kind, int Id) const;
  /// Removes a node with everything under it.
  void Remove(int Node);

  int NodeCount() const { return FLive; }
  /// The first node in display order, -1 on an empty tree.
  int FirstNode() const;
  /// The node just before in display order (possibly the last descendant of a
  /// previous sibling), -1 for the first node.
  int PreviousNode(int Node) const;
  int ParentOf(int Node) const { return FNodes[size_t(Node)].Parent; }
  bool HasChildren(int Node) const { return !FNodes[size_t(Node)].Children.isEmpty(); }
  const TReference& Ref(int Node) const { return FNodes[size_t(Node)].Ref; }
  const QString& Caption(int Node) const { return FNodes[size_t(Node)].Caption; }
  QModelIndex IndexOf(int Node) const;
  int NodeOf(const QModelIndex& Index) const;

  QModelIndex index(int Row, int Column, const QModelIndex& Parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& Child) const override;
  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

private:
  struct TNode {
    TReference Ref;
    QString Caption;
    int Parent = -1;
    int Row = 0;
    QList<int> Children;
    bool Live = true;
  };
  static quint64 Key(const QString& Kind, int Id);
  /// Whether node A comes after node B in display order.
  bool After(int A, int B) const;
  QList<int> Path(int Node) const;
  const QList<int>& ChildList(int Parent) const;
  void Forget(int Node);

  std::vector<TNode> FNodes;
  QList<int> FTop;
  QHash<quint64, int> FIndex; // (letter, key) → node, the last in display order
  int FLive = 0;
  QIcon FIcons[3];
};

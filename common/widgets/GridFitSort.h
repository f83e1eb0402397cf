#pragma once

class TDBGrid;
class QWidget;

/// Pixels of the grid's data area below its last whole row.
int GridSpareHeight(TDBGrid* Grid);
/// Makes the control shorter by the grid's spare height, so that the grid ends with a whole row.
void FitGridRows(TDBGrid* Grid, QWidget* Control);
/// Turns the grid's sort markers into the client-side order of its data set
/// (a column's SortField, else its field; " DESC" for a marker pointing up),
/// keeping the current record.
void ApplyGridSort(TDBGrid* Grid);

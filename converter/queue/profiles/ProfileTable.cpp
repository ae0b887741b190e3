/*
 * Keeps profile lines in columns of text, each column a list of its own. Reads outside the table
 * give 0 or an empty string, and writes grow it as needed.
 */
#include "converter/queue/profiles/ProfileTable.h"

namespace converter {

int ProfileTable::rowCount(int column) const {
    if (column < 0 || column >= columnCount()) return 0;
    return static_cast<int>(columns_[static_cast<size_t>(column)].size());
}

QString ProfileTable::cell(int column, int row) const {
    if (row < 0 || row >= rowCount(column)) return {};
    return columns_[static_cast<size_t>(column)].at(row);
}

void ProfileTable::setCell(int column, int row, const QString& line) {
    if (column < 0 || row < 0) return;
    // Writing past the end grows the table: setCell(2, 3, line) on an empty table makes three
    // columns and fills rows 0..2 of column 2 with empty strings.
    if (column >= columnCount()) columns_.resize(static_cast<size_t>(column) + 1);
    QStringList& col = columns_[static_cast<size_t>(column)];
    while (col.size() <= row) col.append(QString());
    col[row] = line;
}

void ProfileTable::appendRow(int column, const QString& line) {
    setCell(column, rowCount(column), line);
}

void ProfileTable::removeRow(int column, int row) {
    // An out-of-range column or row is ignored, since rowCount is 0 for a column that does not
    // exist.
    if (row < 0 || row >= rowCount(column)) return;
    columns_[static_cast<size_t>(column)].removeAt(row);
}

}  // namespace converter

#pragma once
// Every loaded profile line, one column per category and one row per profile, in load order.

#include <QString>
#include <QStringList>
#include <vector>

namespace converter {

class ProfileTable {
public:
    int columnCount() const { return static_cast<int>(columns_.size()); }
    int rowCount(int column) const;
    // Empty for a cell outside the table.
    QString cell(int column, int row) const;
    // Stores a line, growing the table as needed.
    void setCell(int column, int row, const QString& line);
    void appendRow(int column, const QString& line);
    // Removes a row; the rows below move up by one.
    void removeRow(int column, int row);
    void clear() { columns_.clear(); }

private:
    std::vector<QStringList> columns_;
};

}  // namespace converter

// ours
#include "GameListModel.h"

namespace quendle {

// Answers Qt's row and text queries from a game list held by reference, which must outlive the
// model.
GameListModel::GameListModel(const GameList& source, QObject* parent)
    : QAbstractListModel(parent)
    , source_(source)
{
}

int GameListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent counts zero.
    return parent.isValid() ? 0 : source_.rowCount();
}

QVariant GameListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || !source_.hasRow(index.row())
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const std::string_view row = source_.row(index.row());
    // The size is passed because a string_view need not end in a null.
    return QString::fromUtf8(row.data(), static_cast<qsizetype>(row.size()));
}

} // namespace quendle

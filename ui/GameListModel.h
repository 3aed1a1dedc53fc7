#pragma once

// ours
#include "GameList.h"

// Qt
#include <QAbstractListModel>

namespace quendle {

// A game list as a read-only model for the window's lists. Rows become text
// only when a list shows or searches them, and lists of the same game list
// can share one model, so that the window starts without building an item
// for each of its hundreds of rows.
class GameListModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit GameListModel(const GameList& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const GameList& source_;
};

} // namespace quendle

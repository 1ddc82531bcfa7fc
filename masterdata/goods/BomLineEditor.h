#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "masterdata/goods/BillOfMaterials.h"

namespace lumora::db {
class Connection;
}
namespace lumora::data {
class DataSet;
}

namespace lumora::masterdata {

// What choosing a component did: added it to a line, or refused it with the message to show
// (translated). A goods that does not exist adds nothing and says nothing.
struct BomLinePick {
    bool added = false;
    QString refusal;
};

// The lines of one level of a bill being edited — the product's direct components, a dataset with
// CGoodsNo, GoodsCode, GoodsName, Model, BaseUnit, Quantity and LoseRate — as the goods dialog and
// the bill editor of production both edit them.
class BomLineEditor {
public:
    struct Options {
        // The loss rate of a newly chosen component (Null: empty until typed).
        QVariant newLoseRate;
        // How a duplicate's message ends.
        QString duplicateEnd;
    };

    BomLineEditor(data::DataSet& lines, Options options);

    // Puts the goods on a line with quantity 1: on the current line when it names no component
    // yet, else on a new line at the end, so that a line already filled is never overwritten. The
    // product itself, a goods already on a line and one that would make the product part of itself
    // are refused before any line is touched. product is empty for a goods not stored yet (nothing
    // can contain it).
    BomLinePick add(db::Connection& connection, const QString& product, const QString& goodsNo);

    // The lines that name a component, in line order.
    QList<BomComponent> components() const;

private:
    bool onLine(const QString& goodsNo) const;

    data::DataSet& m_lines;
    Options m_options;
};

} // namespace lumora::masterdata

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

#include "platform/db/Connection.h"

// The per-client follow-up records of the customer process window: what each tab lists and edits,
// and the rules that are not the windows' business (line arithmetic of an opportunity, storing its
// lines, deleting a record, ending the cooperation).
namespace lumora::crm {

// One tab of the customer process window.
struct ClientDetailPage {
    QString caption;     // the tab's caption
    QString gridName;    // object names of the grid and its dataset
    QString dataSetName;
    QString dataNo;      // the SELECT text of the tab (alias `a` for the record table, one "%s")
    QString table;       // empty: the tab only lists (no dialog, no record actions)
    QString key;
    QString dialogClass;
    QString title;       // the word the pop-up items end in
    QString builtInNames; // columns of names the account set ships (translated when shown)
};

// The eight tabs, in page order.
const QList<ClientDetailPage>& ClientDetailPages();

// The amounts of one quoted goods line of an opportunity.
struct SaleChanceLine {
    double Quantity = 0;
    double CPrice = 0;
    double CAmount = 0;
    double WePrice = 0;
    double WeAmount = 0;
    double ClientPrice = 0;
    double ClientAmount = 0;
    double DiffAmount = 0;
};

// The line's field the operator changed.
enum class SaleChanceField { Quantity, WePrice, WeAmount, ClientPrice, ClientAmount };

// The names of the fields whose change recomputes the line.
const QStringList& SaleChanceLineFields();

// Recomputes the line after the field changed: a quantity rescales the three amounts, a price its
// amount, an amount its price (unless the quantity is 0, which keeps the price); the difference is
// always our amount less the client's.
void RecalcSaleChanceLine(SaleChanceLine& line, SaleChanceField changed);

// A quoted goods line as stored.
struct SaleChanceLineRow {
    QString GoodsNo;
    SaleChanceLine amounts;
    QString Memo;
};

// Refused lines of an opportunity: the same goods item twice.
class DuplicateGoodsError : public std::runtime_error {
public:
    explicit DuplicateGoodsError(const QString& goodsNo)
        : std::runtime_error("the goods item is quoted twice")
        , goodsNo(goodsNo)
    {
    }
    QString goodsNo;
};

// Replaces the stored lines of the opportunity with these: lines without a goods item are left
// out, a goods item on two lines refuses the whole (DuplicateGoodsError, nothing written). Joins the
// caller's transaction or runs in its own.
void SaveSaleChanceLines(db::Connection& connection, const QString& saleChanceNo, const QList<SaleChanceLineRow>& lines);

// Deletes one record of a tab by its key (bound, so '001' never matches '1'); an opportunity takes
// its goods lines with it. One transaction; database errors propagate after the rollback.
void DeleteClientRecord(db::Connection& connection, const ClientDetailPage& page, const QString& key);

// The client no longer works with us (an end-of-cooperation record was saved). Joins the caller's
// transaction.
void MarkClientStopped(db::Connection& connection, const QString& clientNo);

} // namespace lumora::crm

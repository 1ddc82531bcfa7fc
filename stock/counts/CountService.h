#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

#include "documents/postings/step/DocumentStep.h"
#include "framework/session/LoginContext.h"
#include "platform/dataset/DataSet.h"
#include "documents/kind/DocumentType.h"

namespace lumora::db {
class Connection;
}

// The stock counts: the count of one warehouse goods by goods (method one), the whole-warehouse
// count summed from count-input sheets (method two), and the sheets. A count line holds the book
// stock of its goods (AccountQuantity), the counted quantity (RealQuantity, base unit) and their
// difference (Quantity = RealQuantity - AccountQuantity), valued at its cost price
// (CKAmount = Quantity x CKPrice). Approving a count posts every line's difference into the
// counted warehouse; un-approving takes it out again. Counts and sheets have no red reversal.
//
// Everything here works on a connection and datasets, so that the windows and the account-set
// builders share it; nothing shows a message.
namespace lumora::stock::counts {

// The three count kinds: the count of method one (CKCheck), the whole count (CKWholeCheck) and
// the count-input sheet (CKSaveCheck). None has a red reversal ("盘点单不能冲红。").
// A count's approval stores the lines it is given as the count's lines (its header takes their
// CKAmount total and a new BeginTime), then posts each line's difference into the warehouse and
// stamps EndTime with the server time: the count approved is exactly the count shown, stored and
// posted in one transaction. Its un-approval takes every stored difference out of the warehouse
// again and clears EndTime. The sheet's approval stores and posts nothing. The whole count's
// lines are a summary of its sheets taken before the step: its approval sums the sheets again under
// the claim of its row and is refused when they no longer give those lines (a sheet approved,
// un-approved or entered since: "该单的盘点数录入单（方法二）在汇总后有变动，请重新审核！", or the
// summary's own sentences).
const documents::DocumentType& CKCheckType();
const documents::DocumentType& CKWholeCheckType();
const documents::DocumentType& CKSaveCheckType();

// Line arithmetic of the current count line: Quantity := RealQuantity - AccountQuantity and
// CKAmount := Quantity x CKPrice; when the counted quantity itself changed, the quantity in the
// line's unit follows it (UnitQuantity := RealQuantity x UnitRate, MixUnit := its text and Unit),
// where the line has them. The change events of the fields written are held meanwhile.
void RecalcCountLine(data::DataSet& lines, bool realChanged);

// The unit names of a goods (BaseUnit, SmallUnit, BigUnit, those not empty); none without its row.
QStringList CountUnitNames(db::Connection& connection, const QString& goodsNo);
// The counted quantity of the current line in its Unit: UnitRate 1 for the goods' BaseUnit, its
// SmallUnitQty for the SmallUnit, 1 / BigUnitQty for the BigUnit (when the line's BigUnitQty is
// not 0); then UnitQuantity := RealQuantity x UnitRate and MixUnit. Another unit, or goods without
// a row, change nothing.
void ApplyCountUnit(db::Connection& connection, data::DataSet& lines);

// The book stock of a goods just put on the current line: AccountQuantity := the stock of the
// goods in the warehouse, RealQuantity := 0, then the difference.
void TakeBookStock(db::Connection& connection, data::DataSet& lines, const QString& storeNo);

// What to do with a goods counted on a second line.
enum class RepeatChoice { Cancel = -1, Accumulate = 0, Overwrite = 1 };

// The current line was just posted with a goods that an earlier line holds already: `ask` decides.
// Accumulate adds the earlier counted quantity to the current line and removes the earlier line;
// Overwrite removes the earlier line; Cancel removes the current line. Returns false (and asks
// nothing) when no other line holds the goods. Afterwards the surviving line is current.
bool ResolveRepeatedGoods(data::DataSet& lines, const std::function<RepeatChoice()>& ask);

// The full count of method one: every goods stocked in the warehouse (rows of CKCurrStore, also
// those at 0) that no line holds is appended counted at 0: AccountQuantity the stock,
// Quantity its negation, CKPrice the goods' cost price. Blank lines are removed first; the new
// lines carry `orderNo` and numbers after the highest SerialNo. Returns how many were added.
int AddUncountedGoods(db::Connection& connection, data::DataSet& lines, const QString& storeNo, const QString& orderNo);

// The start of a whole count: the lines become every goods stocked in the warehouse (also those
// at 0), with their book stock and cost price, Quantity 0 and RealQuantity empty.
void StartWholeCount(db::Connection& connection, data::DataSet& lines, const QString& storeNo);

// The outcome of summing the count-input sheets of a whole count.
struct SheetSummary {
    enum class Status { Summed, NoApprovedSheet, UnapprovedSheet };
    Status status = Status::Summed;
    // Entries of the lines no sheet counted and of the goods counted but not on the count: five
    // spaces, the line's record number, spaces up to six characters, the goods name, CR LF.
    QStringList missed;
    QStringList extra;
    bool summed() const { return status == Status::Summed; }
    // The sentence that stops the summary, untranslated (without the closing "！"); empty when summed.
    QString refusal() const;
};

// Sums the approved sheets of the whole count `orderNo` into its lines (which hold the stored
// count): every line's RealQuantity becomes its goods' total (0 and a missed entry when no sheet
// counted it), and a goods counted on the sheets but on no line is appended with its goods
// columns from JBGoods, its book stock and cost price (an extra entry). Nothing changes when no
// sheet is approved or one is not approved yet.
SheetSummary SummariseCountSheets(db::Connection& connection, const QString& orderNo, const QString& storeNo, data::DataSet& lines);

// One list entry of the check dialog.
QString CheckListEntry(int recordNumber, const QString& goodsName);

// Creating, saving and approving counts without a window (the demonstration account set, tests).
struct CountedGoods {
    QString goodsNo;
    double quantity = 0; // counted, in the goods' base unit
};
struct CountRequest {
    QString storeNo;
    QString orderDate;   // "yyyy-MM-dd HH:mm:ss"; empty: the server time
    QString wholeOrderNo; // an input sheet's whole count
    QString memo;
    QList<CountedGoods> goods;
};
// Stores a new count of method one (lines with their book stock read now), a new input sheet of a
// whole count, or a new whole count started on its warehouse (`goods` unused). Returns the number;
// throws on a failure (nothing stored then).
QString CreateCheckCount(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountRequest& request);
QString CreateCountSheet(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountRequest& request);
QString CreateWholeCount(db::Connection& connection, const TAccountOptions& options, const QString& userName, const CountRequest& request);

// Approves a count of method one (fullCount: uncounted goods counted at 0), an input sheet, or a
// whole count (summed from its approved sheets first; a summary that stops refuses the approval
// with its sentence). One transaction each; the result says why when it was refused.
documents::StepResult ApproveCheckCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                        const QString& orderNo, bool fullCount);
documents::StepResult ApproveCountSheet(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                        const QString& orderNo);
documents::StepResult ApproveWholeCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                        const QString& orderNo);
// A whole count of a warehouse counted on input sheets (each a list of counted goods), every sheet
// approved, then the count approved: the road of a whole count in one call. Returns the whole
// count's number; throws with the reason when a step is refused. Dated orderDate when given, else
// the server's date.
QString CreateAndApproveWholeCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                   const QString& storeNo, const QList<QList<CountedGoods>>& sheets,
                                   const QString& orderDate = {});

// Un-approves a count of any kind.
documents::StepResult UnApproveCount(db::Connection& connection, const TAccountOptions& options, const QString& userName,
                                     const documents::DocumentType& type, const QString& orderNo);

} // namespace lumora::stock::counts

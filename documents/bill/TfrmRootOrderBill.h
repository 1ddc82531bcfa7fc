#pragma once

#include <QString>

#include <memory>

#include "documents/base/TfrmRootOrder.h"
#include "documents/bill/HeaderFields.h"
#include "documents/entry/GoodsEntry.h"
#include "documents/lineimport/LineImport.h"
#include "documents/lines/LineArithmetic.h"
#include "masterdata/pickers/GoodsReceiver.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace lumora::documents {

// The window base of every document whose lines carry goods and money (or money alone): header
// lookups bound by the Tag property of their controls (1 supplier, 2 client, 3 warehouse,
// 4 settlement account, 5 department, 6 salesman, 7 issuing warehouse, 8 receiving warehouse,
// 60 employee), goods entered into a line by code, barcode or name, through the goods picker or
// the barcode-and-quantity panel; line numbers; the number preview, date and operator of a new
// document; the settle-type and settle-now tick boxes with their rights; the lookups inside the
// lines; the line import from a workbook ("导入"); and the line arithmetic bound to the line
// fields through the virtual steps.
//
// A document window puts its lookup edits (bound through dsMain) and buttons on pnlHeaderFields
// with a dynamic property "Tag"; the optional controls named "grbSelectType", "chkSelectStore",
// "chkSelectPay", "chkSelectPayNStore", "lblPreAmount", "suidbPreAmount", "lblRePayType",
// "suidbRePayType", "btSelectRePay" and "chkCollateMoney" are found by name.
class TfrmRootOrderBill : public TfrmRootOrder, public masterdata::GoodsReceiver {
    Q_OBJECT
public:
    explicit TfrmRootOrderBill(const forms::FormContext& context, QWidget* parent = nullptr);
    ~TfrmRootOrderBill() override;

    // The window's header controls on pnlHeaderFields, bound through dsMain.
    HeaderFields headerFields{pnlHeaderFields, dsMain};

    QWidget* pnlBarcodeInput;
    QLabel* lblBarcodeQty;
    QLineEdit* suiEdtBarcodeQty;
    QLabel* lblBarcode;
    QLineEdit* suiEdtBarcode;
    // "查找商品" (Ctrl+F) of the line menu, shown when the lines have GoodsCode.
    QAction* NQGoods;

    // The virtual steps of the lines. The change events of the line fields are bound to them, so a
    // document's override is what runs.
    // Binds the calculation fields to DetailCalc and TaxCalc.
    virtual void SetCalcEvents();
    virtual void UnitChange(data::Field& unit);
    virtual void DetailCalc(data::Field& changed);
    virtual void TaxCalc(data::Field& changed);
    virtual void CollateCalc(data::Field& changed);
    // The client lookup (Tag 2); sales documents add the client's credit.
    virtual void SelectClient();
    // Fills the current line from a goods row (FillGoods of the goods entry); the line's SerialNo,
    // 0 for an empty goods dataset.
    virtual int FillGoods(const data::DataSet& goods, const QString& barcode);
    virtual void AfterFillGoods() {}
    // The line import's copy of one sheet row into the current line, and the goods item it
    // creates for an unknown code (its GoodsNo, empty when none was created). A failure's message
    // stops the import.
    virtual QString SetImportFields(const workbook::SheetTable& sheet, std::size_t row, data::DataSet& lines);
    virtual QString AddImportGoods(const workbook::SheetTable& sheet, std::size_t row);

    // The header lookup of a Tag (its button, Enter in its edit, a change of its name field).
    void HeaderLookup(LookupTag tag);
    // Goods entry of the current line by a typed code, barcode or name; the goods picker when
    // nothing matches.
    void EnterGoods(const QString& text);
    // One goods item handed over by the goods picker.
    void WMSelectGoods(const QString& goodsNo, int batchFlag) override;
    // Enter in the barcode edit.
    void suiEdtBarcodeKeyPress();
    // "导入": the lines replaced by those of a workbook the operator chooses.
    void btAAClick();
    void NQGoodsClick();
    // A double click on the current cell of GoodsCode, Unit, StoreName, ExpenseName, OutRePayCode
    // or InRePayCode in a writable grid empties it, which opens that column's picker.
    void dbgDetailDblClick();
    // Leaving the grid posts the line being edited.
    void dbgDetailExit();
    // A settle-type box clicked (1 "chkSelectStore", 2 "chkSelectPay", 3 "chkSelectPayNStore").
    void SettleTypeClick(int type);
    // Ticks the settle-type box of the header's SettleTypeFlag (the order documents bind it to the
    // flag's change).
    void SyncSettleTypeBoxes();
    void chkCollateMoneyClick();

    void bAddExecute() override;
    void bEditExecute() override;
    void dtsMainAfterOpen() override;
    void IniForm() override;
    // The next line takes the number after the highest of the lines kept, not after the blank rows
    // the save took away.
    void AfterLinesStripped() override;

    // The highest line number in use.
    int lineSerial() const { return intSeria; }
    // The line arithmetic bound to the lines (present once the lines have opened).
    lines::LineArithmetic* lineArithmetic() const { return m_arithmetic.get(); }

protected:
    int intSeria = 0;

    // What the goods entry runs of this window.
    LineSteps lineSteps();
    // Enter in the barcode edit scans; Enter in an empty lookup edit opens its picker.
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;

private:
    void dtsDetailAfterOpen();
    void bindNameField(LookupTag tag);
    void nameFieldChanged(LookupTag tag);
    void bindLookupButtons();
    void bindGoodsEntry();
    bool gridWritable() const;
    QString currentColumnField() const;
    // The column's field is writable in the grid (its column exists and is not read-only).
    bool columnEditable(const QString& fieldName) const;
    void setSettleControls(const char* const* names, bool enabled, bool emptyPrepaid);
    void clearRePay();
    bool hasRight(const QString& right) const;
    // Unticks a box without its click handler, then runs its untick as a click would.
    void untickBox(QCheckBox* box, int type);
    std::optional<QString> chooseUnit(const QStringList& unitNames);

    std::unique_ptr<lines::LineArithmetic> m_arithmetic;
};

} // namespace lumora::documents

#pragma once

#include <QString>

#include "documents/bill/TfrmRootOrderBill.h"
#include "stock/counts/CountService.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lumora::stock::counts {

// What the three count windows share: their tables and statements from the count kind, header
// fields laid out in a grid on pnlHeaderFields, deletion of the stored rows, un-approval through
// the count's reverse postings, and no red reversal (the action hidden, the step refused).
class TfrmCountOrder : public documents::TfrmRootOrderBill {
    Q_OBJECT
public:
    TfrmCountOrder(const forms::FormContext& context, const CountKind& kind, const char* caption, const char* selectClass,
                   QWidget* parent = nullptr);
    ~TfrmCountOrder() override;

    const CountKind& countKind() const { return m_kind; }

    void DeleteOrderData(const QString& orderNo, int flag) override;
    void UnCheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void RedOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;

protected:
    // A header edit bound to `field`, captioned, in the next cell of the header grid; a lookup Tag
    // binds it to the header lookups, `locked` keeps it read-only and disabled.
    QLineEdit* addEdit(const char* name, const char* caption, const QString& field, int tag = 0, bool locked = false);
    // A captioned control in the next cell of the header grid.
    void placeField(const char* name, const char* caption, QWidget* control);
    // The picker button of a lookup Tag beside the last edit.
    QPushButton* addLookupButton(const char* name, int tag);
    // Date, the required header fields (caption, field, control) and at least one goods line, in
    // this order; the first failure is shown, its control focused, and returned.
    struct Required {
        const char* caption;
        QString field;
        QWidget* control;
    };
    QString ValidateCount(const QList<Required>& required);
    // The save of a count: BeginTime stamped with the server time, then the shared save with
    // `totals` into the header.
    void SaveCount(const QList<documents::HeaderTotal>& totals, QString& error);
    // After every open of the lines (after the base's handler).
    virtual void CountLinesOpened() {}
    // Cost price and cost amount of the lines only for operators with the right to see costs.
    void MaskCostColumns();
    bool hasDocument() const;
    // The shown document is stored approved (read from the database).
    bool storedApproved() const;

    QGridLayout* m_fields;

private:
    CountKind m_kind;
    int m_cell = 0;
};

} // namespace lumora::stock::counts

#pragma once

#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace lumora::data {
class DataSet;
}

namespace lumora::db {
class Connection;
}

namespace lumora::documents {
class HeaderFields;
}

namespace lumora::trade {

// The header controls that several trade windows share, made on their header fields under the
// names by which the bill base (TfrmRootOrderBill) finds them.

// The settlement account: caption "lblRePayType", edit "suidbRePayType" bound to RePayName and
// button "btSelectRePay", both with the account lookup's Tag 4.
struct RePayAccount {
    QLabel* label = nullptr;
    QLineEdit* edit = nullptr;
    QToolButton* button = nullptr;

    void setEnabled(bool enabled) const;
};

// Placed among the header fields (at position in reading order, -1: after the others).
RePayAccount AddRePayAccount(documents::HeaderFields& fields, const QString& caption, int position = -1);
// Made by the header fields for a window that places the three itself.
RePayAccount MakeRePayAccount(documents::HeaderFields& fields, const QString& caption);

// The settle type of an order or a return order: the boxes "chkSelectStore", "chkSelectPay" and
// "chkSelectPayNStore" in "grbSelectType", the prepaid amount ("lblPreAmount", "suidbPreAmount"
// bound to PreAmount) and the settlement account, placed in that order. The amount and the account
// start disabled: the boxes enable them.
struct SettleCaptions {
    QString stockBox;
    QString payBox;
    QString payAndStockBox;
    QString preAmount;
    QString rePay;
};

// The controls under their names; a window holds them as a base, so that they are its members.
struct SettleControls {
    QGroupBox* grbSelectType = nullptr;
    QCheckBox* chkSelectStore = nullptr;
    QCheckBox* chkSelectPay = nullptr;
    QCheckBox* chkSelectPayNStore = nullptr;
    QLabel* lblPreAmount = nullptr;
    QLineEdit* suidbPreAmount = nullptr;
    QLabel* lblRePayType = nullptr;
    QLineEdit* suidbRePayType = nullptr;
    QToolButton* btSelectRePay = nullptr;
};

SettleControls AddSettleControls(documents::HeaderFields& fields, const SettleCaptions& captions);

// The sales client's receivable, credit days and credit amount ("lblNeedRecive", "lblMaxDay",
// "lblMaxAmount"), one row of captioned figures among the header fields.
class ClientCreditFigures {
public:
    enum class Format {
        TwoDecimals, // "30.00"
        Short,       // "30", "123.45": no trailing zeros
    };

    ClientCreditFigures(documents::HeaderFields& fields, Format format, const QString& initialText);

    // Shows the figures of the header's client (ClientNo; 0 while there is none); with
    // receivableOnly the receivable alone.
    void refresh(db::Connection& connection, const data::DataSet& header, bool receivableOnly) const;

    QLabel* lblNeedRecive;
    QLabel* lblMaxDay;
    QLabel* lblMaxAmount;

private:
    Format m_format;
};

} // namespace lumora::trade

#pragma once

#include <QString>

#include "framework/windows/Pickers.h"
#include "masterdata/bases/RootSet.h"

class QComboBox;
class QFormLayout;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace lumora::masterdata {

// The base of the partner and staff dialogs: whoever opens them (list or picker), the row is read
// through the entity's list template, which carries every column of the table and the names the
// dialog shows beside its choosers; a picker's own template holds only the columns it lists.
class TfrmMasterEdit : public TfrmRootSet {
    Q_OBJECT
public:
    TfrmMasterEdit(const forms::FormContext& context, const QString& listDataNo, QWidget* owner = nullptr);

    void IniForm() override;
    // Saving: an empty code first receives the next numeric code of its width.
    void suibtSaveClick() override;

protected:
    // The code edit that receives the automatic code of `width` digits of the table's column.
    void setAutoCode(QLineEdit* edit, const QString& table, const QString& field, int width);
    // A two-column grid of labelled controls on a page; each call takes the next half row.
    QLineEdit* addGridEdit(QGridLayout* grid, const QString& label, const char* objectName, const QString& fieldName);
    void addGridControl(QGridLayout* grid, const QString& label, QWidget* control);
    QComboBox* addGridCombo(QGridLayout* grid, const QString& label, const char* objectName);
    // A read-only edit showing a name of the row with its "......." chooser button beside it.
    QLineEdit* addGridChooser(QGridLayout* grid, const QString& label, const char* editName, const char* buttonName,
                              const QString& nameField, QPushButton** button);
    // Fills a combo with items of Chinese texts (shown in the session language) and the values
    // they store; the first item may be blank.
    static void fillCombo(QComboBox* combo, const QStringList& texts, const QVariantList& values);
    // The value of the combo's chosen item, Null for none.
    static QVariant comboValue(const QComboBox* combo);
    // Starts editing (a new row when none is open yet) and writes a field.
    void writeField(const QString& fieldName, const QVariant& value);
    // Empty text in a key column is stored as Null.
    void emptyToNull(const QString& fieldName);
    // A list of the dialog could not be read.
    void ShowOpenFailure(const std::exception& error);

private:
    QString m_listDataNo;
    QLineEdit* m_autoCodeEdit = nullptr;
    QString m_autoCodeTable;
    QString m_autoCodeField;
    int m_autoCodeWidth = 0;
};

// What tells the client's and the supplier's dialogs apart: their table, columns, captions and
// category window. The dialogs are built from it once.
struct PartnerSide {
    const char* formName;       // "frmClientEdit"
    const char* caption;        // "客户资料编辑"
    const char* listDataNo;     // the list template the row is read through
    const char* table;          // "JBClient"
    const char* codeField;
    const char* codeLabel;
    const char* nameField;
    const char* nameLabel;
    const char* typeField;      // the category key column
    const char* typeNameField;  // the category name of the list template
    windows::PickerKind categoryKind;
    const char* linkManLabel;
    const char* sendAddressLabel;
    const char* memoLabel;
    const char* openingField;   // the opening amount column
    const char* openingLabel;
    const char* totalAmountField;
    const char* totalAmountLabel;
    const char* totalCountField;
    const char* totalCountLabel;
    const char* creditDaysField;
    const char* creditAmountField;
    const char* priceLevelLabel;
    const char* priceLevelItem; // the items read this text followed by 1 to 4
    bool clientBalance;         // the balance is the receivable (else the payable)
};

const PartnerSide& ClientSide();
const PartnerSide& SupplierSide();

// What the client and supplier dialogs have alike: the automatic code, the category and salesman
// choosers, the price-level and settlement-type boxes and the opening balance. Each save is one
// transaction; the balance moves by the change of the opening amount against the stored one, so
// postings made while the dialog was open stay.
class TfrmPartnerEdit : public TfrmMasterEdit {
    Q_OBJECT
public:
    TfrmPartnerEdit(const forms::FormContext& context, const PartnerSide& side, QWidget* owner = nullptr);

    const PartnerSide& side() const { return m_side; }

    QTabWidget* pgcInfo;
    QWidget* tbsBase;
    QLineEdit* suidbCode;
    QLineEdit* suidbName;
    QLineEdit* suiType;
    QPushButton* btType;
    QLineEdit* suiEmployee;
    QPushButton* btEmployee;
    QComboBox* suicmbPriceLevel;
    QComboBox* suicmbAccounType;
    QLineEdit* suidbPreAmount;

    void IniForm() override;
    void SaveData() override;
    // The choosers; nothing happens in view mode.
    void btTypeClick();
    void btEmployeeClick();

protected:
    QGridLayout* baseGrid;
    QFormLayout* wideRows;
    QHBoxLayout* flagRow;

    // Values of a new row written in the save's transaction, before the row is stored.
    virtual void PrepareNewRow(db::Connection&) {}
    // Work in the save's transaction after the row is stored.
    virtual void AfterRowStored(db::Connection&, bool) {}
    void AfterAddData() override;

private:
    void rowInserted();

    const PartnerSide& m_side;
    data::DataSet m_picked;
    // The names of the saved row, shown again beside the keys "continue" carries over.
    QString m_savedTypeName;
    QString m_savedEmployeeName;
};

} // namespace lumora::masterdata

#pragma once

#include "framework/forms/TfrmRootBases.h"
#include "framework/windows/SessionServices.h"
#include "framework/windows/WindowRegistry.h"
#include "masterdata/bases/RootBaseInfo.h"
#include "masterdata/pickers/TfrmSelect.h"
#include "platform/dataset/DataSet.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lumora::grid {
class FieldBinder;
}

namespace lumora::retail {

// A retail list declared in code: class, form name, caption, data number, table, key, edit dialog
// and the values translated after each opening ("Fields:A,B").
masterdata::ListDeclaration RetailList(const char* className, const char* formName, const char* caption, const char* dataNo,
                                       const char* table, const char* key, const char* dialogClass, const char* translations);
// The lists of shops, counters and cashiers.
const masterdata::ListDeclaration& ShopList();
const masterdata::ListDeclaration& ShopTemList();
const masterdata::ListDeclaration& CashierList();

// The cashier list: its delete takes the cashier's rights with him in one transaction.
class TfrmCashierInfo : public masterdata::TfrmRootBaseInfo {
    Q_OBJECT
public:
    TfrmCashierInfo(const forms::FormContext& context, const masterdata::ListServices& services, QWidget* parent = nullptr);

    // No row: nothing. A system row is refused; after the operator agreed, the cashier and his
    // rights go in one transaction; the log line is written once they are gone.
    void bDeleteOrderExecute() override;
};

// The pickers of shops and cashiers.
const masterdata::SelectDeclaration& SelectQTShopDeclaration();
const masterdata::SelectDeclaration& SelectCashierDeclaration();

// The receipt and points settings of the front end: the one row of QTSysSet, created by the
// first save.
class TfrmSHOPSysSet : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmSHOPSysSet(const forms::FormContext& context, QWidget* parent = nullptr);

    // The receipt layouts, stored as these texts.
    static QStringList PrintContents();

    QLineEdit* suidbHeader;
    QLineEdit* suidbHeaderExplain;
    QLineEdit* suidbFooterExplain;
    QLineEdit* suidbFooter;
    QComboBox* suidbPrintContent;
    QLineEdit* suidbAmountPoint;
    QLineEdit* suidbPerJFAmount;
    QPushButton* suibtSave;
    QPushButton* suibtCancel;
    data::DataSet dtsSysSet;
    grid::FieldBinder* dsSysSet;

    void IniForm() override;
    // "保存": refused without a layout; otherwise the row is stored and the dialog closes.
    void suibtSaveClick();

private:
    QCheckBox* option(QWidget* parent, const char* objectName, const char* caption, const char* field);
};

// Registers the shop, counter and cashier lists, their dialogs and pickers, and the settings.
void RegisterRetailSetupWindows(windows::WindowRegistry& registry, const windows::SessionServices& services);

} // namespace lumora::retail

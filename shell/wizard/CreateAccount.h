#pragma once

#include <QDialog>

#include "framework/session/LoginContext.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace lumora::shell {

class TStartup;

// "帐套选项": page 0 creates an account set from a template (or registers a database file), page 1
// edits an account set's options in its catalogue row.
class TfrmCreateAccount : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCreateAccount(TStartup& startup, QWidget* parent = nullptr);

    // Page 0 or 1; page 1 edits the account set `accountNo` (0: the one in use).
    void setPage(int page, int accountNo = 0);
    int page() const;

    // Name and database name of the account set page 0 created; empty until then.
    QString AccountName;
    QString DBName;

    QStackedWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    // Page 0.
    QLineEdit* suiedtAccountName;
    QLineEdit* suiedtDBName;
    QRadioButton* suichkEmpty;
    QRadioButton* suichkDemo;
    QCheckBox* suichkVista;
    QPushButton* suibtNext;
    QPushButton* suibtCCancel;
    // Page 1.
    QCheckBox* suidbchkMiStorage;
    QCheckBox* suidbchkUCostSale;
    QCheckBox* suidbchkPrintPrivew;
    QCheckBox* suidbUsesOA;
    QCheckBox* suidbchkPosFlag;
    QComboBox* suiSaleGetType;
    QDoubleSpinBox* suiCPriceY;
    QComboBox* suiBuyGetType;
    QDoubleSpinBox* suiCpriceX;
    QComboBox* suicmbGetBillType;
    QComboBox* suicmbStoreType;
    QLabel* Label7;
    QSpinBox* suiOrderNo;
    QCheckBox* suidbchkBirthAlarm;
    QSpinBox* suidbeBDay;
    QPushButton* suibtSave;
    QPushButton* suibtCancel;

    bool CheckAccount(const QString& strAccountName, const QString& stDBName);
    bool insetToAccount(const QString& strAccount, const QString& strDBName, const QString& strSqlPath);
    void suibtNextClick();
    void suibtSaveClick();
    void suicmbGetBillTypeChange();
    void suidbchkPosFlagClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void IniForm();
    void loadOptions(const TAccountOptions& row, double cPriceX, double cPriceY);

    TStartup& m_startup;
    int m_accountNo = 0;
    bool m_posRuleAttached = true;
};

} // namespace lumora::shell

#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "framework/forms/TfrmRootBases.h"
#include "masterdata/import/BaseInfoImport.h"
#include "masterdata/import/ImportSource.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace lumora::masterdata {

// The base-data import wizard: a source (workbook, Access database or SQL Server database), one of
// its tables, the destination, the mapping of source columns to destination fields, and the import
// with its result lines. The rules are BaseInfoImport's; the window only gathers the choices.
class TfrmImportBaseInfo : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    // The pages, in the order of the wizard.
    enum Page { PageSource = 0, PageExcel = 1, PageAccess = 2, PageSqlServer = 3, PageFields = 4 };

    explicit TfrmImportBaseInfo(const forms::FormContext& context, QWidget* parent = nullptr);
    ~TfrmImportBaseInfo() override;

    int currentPage() const;

    // "下一步" on every page: the source page leads to the page of the source kind; the other pages
    // check their entries, open the source and go on to the field page.
    void suibtSourceNextClick();
    // "上一步": back to the source page.
    void suibtSqlServerPreClick();
    // "取消": closes the wizard.
    void suibtSourceCancelClick();
    void btSelectExcelPathClick();
    void btSelectFileClick();
    // A source table chosen: one mapping row per column, mapped by caption where possible.
    void cmbOrignTableChange();
    // A destination chosen: its fields offered; mappings made stay.
    void cmAimbableChange();
    void suibtBeginImportClick();

    // The page's entries are complete (messages shown otherwise).
    bool CheckSourcePage();
    // Opens the source of the page shown (the field page keeps the open one) and lists its tables;
    // an error is shown and false returned.
    bool OpenSourceConnection();
    void SetExcelConnection();
    void SetAccessConnection();
    bool SetSqlServerConnection();

    // The mapping rows as the grid holds them.
    std::vector<FieldPair> mapping() const;
    // Picks the destination field of a mapping row as the operator does in the grid (empty: none).
    void setDestinationField(int row, const QString& field);

    QStackedWidget* PageControl1;
    QGroupBox* rgSourceType;
    QRadioButton* rbExcel;
    QRadioButton* rbAccess;
    QRadioButton* rbSqlServer;
    QLineEdit* edtExcelPath;
    QPushButton* btSelectExcelPath;
    QLineEdit* edtAccessPath;
    QLineEdit* edtAccessPassword;
    QPushButton* btSelectFile;
    QLineEdit* edtSeverNAme;
    QLineEdit* edtUser;
    QLineEdit* edtPassword;
    QComboBox* cmbDataBaseName;
    QComboBox* cmbOrignTable;
    QComboBox* cmAimbable;
    QTableWidget* dbgFiedls;
    QPlainTextEdit* memMSG;
    QPushButton* suibtBeginImport;

    // The chosen destination.
    QString strDesVTableID;
    QString strDesTableName;
    QString strKeyField;
    QString strHintFieldName;

protected:
    void FormShow() override;

private:
    QWidget* addPage(const char* name, const QString& title);
    void addButtons(QWidget* page, bool back, bool next);
    void fillDestinationCombo(int row, const QString& field);
    void showPage(int page);

    const ImportDestination* m_destination = nullptr;
    std::vector<DestinationField> m_fields;
    // What the next OpenSourceConnection opens; set by the page's Set…Connection.
    std::function<std::unique_ptr<ImportSource>()> m_openSource;
    std::unique_ptr<ImportSource> m_source;
};

} // namespace lumora::masterdata

#pragma once

#include <QString>

#include "framework/forms/TfrmRootBases.h"
#include "platform/dataset/DataSet.h"

class QLineEdit;
class QPushButton;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::reports {

// "条码打印": the operator collects goods into a label list, sets the number of labels of each, and
// prints the labels with the dialog's templates, exports them to a workbook, writes the three text
// files of an outside label program or writes the goods to a scale's import file. The rules are
// the plain functions of LabelList and ScaleExport; the dialog only gathers the choices.
class TfrmPrintBarcode : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmPrintBarcode(const forms::FormContext& context, QWidget* parent = nullptr);
    ~TfrmPrintBarcode() override;

    // "选商品" (also Enter in the goods edit): the typed code, or the goods picked from it, joins
    // the list as a new row.
    void suiButton4Click();
    // "删除行".
    void suiButton2Click();
    // "导出": one workbook row per label.
    void suiButton1Click();
    // "导出打印": Style.txt, Price.txt and BarCode.txt in a chosen folder.
    void suiButton5Click();
    // "导出电子称": the list to a scale's import file, in the maker's format.
    void suiButton6Click();
    // "退出".
    void suiButton3Click();

    bool CanPrint() override { return true; }
    // Prints the labels (one row per label) with the chosen template; nothing for an empty list.
    void PrintMenuClick(QAction* item) override;

    // The label list (the grid's rows).
    data::DataSet QryShow;
    // The labels of the last print.
    data::DataSet dtsPrint;
    // The labels of the last workbook export, shown by the hidden grid.
    data::DataSet dsPrint;
    grid::DataGridView* DBGridEh1;
    grid::DataGridView* DBGridEh2;
    QLineEdit* suiEdtGoods;
    QPushButton* suiButton4;
    QPushButton* suiButton1;
    QPushButton* suiButton5;
    QPushButton* suibtPrint;
    QPushButton* suiButton2;
    QPushButton* suiButton6;
    QPushButton* suiButton3;
    // The key of the goods picked last.
    QString strGoodsNo;

protected:
    void IniForm() override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;

private:
    grid::DataSetModel* m_listModel;
    grid::DataSetModel* m_exportModel;
    // The running number of additions since the dialog opened.
    int m_additions = 1;
};

} // namespace lumora::reports

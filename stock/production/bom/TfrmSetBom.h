#pragma once

#include "framework/forms/TfrmRootBases.h"
#include "masterdata/pickers/GoodsReceiver.h"

class QAction;
class QLabel;
class QPushButton;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::stock::production {

// The editor of one level of a bill: the direct components of one product, with their quantities
// and loss rates, stored together by "确定".
class TfrmSetBom : public forms::TfrmRootDialog, public masterdata::GoodsReceiver {
    Q_OBJECT
public:
    explicit TfrmSetBom(const forms::FormContext& context, QWidget* parent = nullptr);

    // The product, set by the caller.
    QString strGoodsNo;
    QString strGoodsCode;
    QString strGoodsName;
    QString strGoodsModel;
    // Set once the lines are stored.
    bool blnOK = false;

    QLabel* lblSCode;
    QLabel* lblSName;
    QLabel* lblSModel;
    data::DataSet dtsGoodsCombine;
    grid::DataGridView* dbgGoodsCombine = nullptr;
    QAction* N1; // "删除行"
    QPushButton* suiButton1;
    QPushButton* suiButton2;

    // The kit goods of that name, else of that code, becomes the current line's component; without
    // one the goods picker opens with the text as its search.
    void FindBomComponent(const QString& text);
    // Puts the goods with quantity 1 on the current line when it is blank, else on a new line. The
    // product itself, a goods already on a line, or one that would make the product part of
    // itself is refused before any line is touched. Always 0.
    int AddBomComponent(const QString& goodsNo);
    void LoadBomLines();
    // Stores the lines that name a component in place of the product's bill; false, with the
    // message, when refused or failed.
    bool SaveBomLines();

    void dbgGoodsCombineDblClick(int column);
    void N1Click();
    void suiButton1Click();
    void WMSelectGoods(const QString& goodsNo, int batchFlag) override;

protected:
    void IniForm() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void postLine();

    grid::DataSetModel* m_model;
};

} // namespace lumora::stock::production

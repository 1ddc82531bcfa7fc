#pragma once

#include "backoffice/crm/records/RootClientSet.h"
#include "platform/dataset/DataSet.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;

namespace lumora::grid {
class DataGridView;
class DataSetModel;
} // namespace lumora::grid

namespace lumora::crm {

// A sales opportunity with the goods quoted in it: per line our price and the client's, their
// amounts and the difference. Saving stores the opportunity and replaces its lines in one
// transaction and closes the dialog.
class TfrmKHSaleChance : public TfrmRootClientSet {
    Q_OBJECT
public:
    explicit TfrmKHSaleChance(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbTheme;
    QComboBox* suicmbLevel;
    QComboBox* suicmbUser;
    QComboBox* suicmbLinkMan;
    QLineEdit* suidbDiffAmount;
    QCheckBox* suidbFinishFlag;
    grid::DataGridView* dbgDetail;
    data::DataSet dtsDetail;
    QMenu* suipopDetail;
    QAction* NAddLine; // "新增"
    QAction* N1;       // "删除行"

    void IniForm() override;
    // Adds a goods line through the goods picker (the goods-name column of an editable grid).
    void dbgDetailDblClick();
    // Deletes the current line.
    void N1Click();

protected:
    void FillLists() override;
    bool CheckInput() override;
    void SaveDetails() override;

private:
    void dtsDetailAfterOpen();
    void recalcLine(const data::Field& changed);
    void addGoodsLine();
    bool linesEditable() const { return intEdit != 3; }

    grid::DataSetModel* m_detailModel;
    bool m_recalculating = false;
};

} // namespace lumora::crm

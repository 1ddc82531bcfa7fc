#pragma once

#include "masterdata/bases/RootSet.h"

class QLineEdit;
class QPushButton;

namespace lumora::masterdata {

// The expense and income item dialog: code, name, category and memo. The category is picked from
// the category tree (pick mode); a new row starts in the category selected in the list.
class TfrmExepenseEdit : public TfrmRootSet {
    Q_OBJECT
public:
    explicit TfrmExepenseEdit(const forms::FormContext& context, QWidget* owner = nullptr);

    QLineEdit* suidbExpenseCode;
    QLineEdit* suidbExpenseName;
    QLineEdit* suiExpenseType;
    QPushButton* btGoodsType;

    void IniForm() override;
    void btGoodsTypeClick();

protected:
    void AfterAddData() override;
    bool FormKeyDown(QWidget* focused, QKeyEvent* key) override;

private:
    void dtsBaseInfoAfterInsert();
};

} // namespace lumora::masterdata

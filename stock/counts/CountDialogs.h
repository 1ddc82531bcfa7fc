#pragma once

#include <QStringList>

#include "framework/forms/TfrmRootBases.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace lumora::stock::counts {

// A modal choice among radio items, the first preselected: "确定" stores the chosen index in
// intResult and closes, "取消" closes with -1.
class TfrmCountChoice : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    TfrmCountChoice(const forms::FormContext& context, const char* formName, const char* caption, const char* question,
                    const QStringList& items, QWidget* parent = nullptr);

    int intResult = -1;
    QGroupBox* rgrpCheckOptions;
    QButtonGroup* options;
    QPushButton* suiButton1;
    QPushButton* suiButton2;

    void suiButton1Click();
    void suiButton2Click();
    // Picks the item of the index, as the operator clicks it.
    void choose(int index);

protected:
    void FormShow() override;
};

// The method of a count's approval: 0 partial (goods not counted keep their stock), 1 full
// (goods not counted are counted at 0).
class TfrmCheckMethod : public TfrmCountChoice {
    Q_OBJECT
public:
    explicit TfrmCheckMethod(const forms::FormContext& context, QWidget* parent = nullptr);
};

// A goods counted on a second line: 0 add the earlier counted quantity, 1 replace it.
class TfrmCKCheckOptions : public TfrmCountChoice {
    Q_OBJECT
public:
    explicit TfrmCKCheckOptions(const forms::FormContext& context, QWidget* parent = nullptr);
};

// The goods a whole count's summary found possibly missed (left) and possibly extra (right).
// blnOK is set by "确 定".
class TfrmAllCheckMsg : public forms::TfrmRootDialog {
    Q_OBJECT
public:
    explicit TfrmAllCheckMsg(const forms::FormContext& context, QWidget* parent = nullptr);

    bool blnOK = false;
    QLabel* lblStoreName;
    QPlainTextEdit* suiMemo1;
    QPlainTextEdit* suiMemo2;
    QLabel* Label3;
    QLabel* Label4;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    void btnOKClick();
    void btnCancelClick();

protected:
    void FormShow() override;
};

} // namespace lumora::stock::counts

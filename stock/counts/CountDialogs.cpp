/*
 * Builds the modal questions of stock counting in code and keeps each answer in a public member
 * that the caller reads after the dialog closes. Two radio choices share one base and differ only
 * in captions and items, and a third window shows two read-only lists to confirm. Each showing
 * first resets the answer to its cancelled value, and only the confirming button sets another, so
 * closing the window in some other way counts as a cancel.
 */
#include "stock/counts/CountDialogs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumora::stock::counts {

TfrmCountChoice::TfrmCountChoice(const forms::FormContext& context, const char* formName, const char* caption, const char* question,
                                 const QStringList& items, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QLatin1String(formName));
    setWindowTitle(QString::fromUtf8(caption));
    auto* layout = new QVBoxLayout(this);
    rgrpCheckOptions = new QGroupBox(QString::fromUtf8(question), this);
    rgrpCheckOptions->setObjectName(QStringLiteral("rgrpCheckOptions"));
    auto* itemsLayout = new QVBoxLayout(rgrpCheckOptions);
    options = new QButtonGroup(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], rgrpCheckOptions);
        item->setObjectName(QStringLiteral("rgrpItem%1").arg(i));
        // The first item starts checked, so confirming without a click gives 0 and not the -1 that
        // checkedId returns when nothing is checked.
        item->setChecked(i == 0);
        // The id is the position in items, which checkedId later hands to intResult, so the order
        // of the captions is part of the result's meaning.
        options->addButton(item, i);
        itemsLayout->addWidget(item);
    }
    layout->addWidget(rgrpCheckOptions);
    auto* buttons = new QHBoxLayout;
    suiButton1 = new QPushButton(QString::fromUtf8("确定"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton2 = new QPushButton(QString::fromUtf8("取消"), this);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    layout->addLayout(buttons);
    connect(suiButton1, &QPushButton::clicked, this, [this] { suiButton1Click(); });
    connect(suiButton2, &QPushButton::clicked, this, [this] { suiButton2Click(); });
}

// intResult goes back to -1 before the base shows the window, so an index kept from an earlier
// showing cannot pass for a new answer. The radio item picked earlier is not reset here.
void TfrmCountChoice::FormShow()
{
    intResult = -1;
    TfrmRootDialog::FormShow();
}

void TfrmCountChoice::choose(int index)
{
    // button returns null for an id that is not in the group, so an index out of range leaves the
    // current pick. intResult waits for suiButton1Click.
    if (QAbstractButton* item = options->button(index))
        item->setChecked(true);
}

void TfrmCountChoice::suiButton1Click()
{
    // Stored before accept, because accept ends a modal run and the caller may read intResult
    // straight after it.
    intResult = options->checkedId();
    accept();
}

void TfrmCountChoice::suiButton2Click()
{
    intResult = -1;
    reject();
}

// Moving a caption here changes the index callers get in intResult, so a new item belongs at the
// end.
TfrmCheckMethod::TfrmCheckMethod(const forms::FormContext& context, QWidget* parent)
    : TfrmCountChoice(context, "frmCheckMethod", "选择盘点方式", "盘点方式",
                      {QString::fromUtf8("商品部分盘点（没有盘到的商品库存保持不变）"),
                       QString::fromUtf8("商品全部盘点（没有盘到的商品库存清为零）")},
                      parent)
{
}

TfrmCKCheckOptions::TfrmCKCheckOptions(const forms::FormContext& context, QWidget* parent)
    : TfrmCountChoice(context, "frmCKCheckOptions", "选择操作方式", "该商品已存在盘点记录，请选择操作方式：",
                      {QString::fromUtf8("累加原来的盘点数量"), QString::fromUtf8("覆盖原来的盘点数量")}, parent)
{
}

TfrmAllCheckMsg::TfrmAllCheckMsg(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmAllCheckMsg"));
    setWindowTitle(QString::fromUtf8("盘点单检查信息框"));
    resize(560, 420);
    auto* layout = new QVBoxLayout(this);
    auto* store = new QHBoxLayout;
    auto* storeCaption = new QLabel(QString::fromUtf8("仓库:"), this);
    storeCaption->setObjectName(QStringLiteral("lblStore"));
    lblStoreName = new QLabel(this);
    lblStoreName->setObjectName(QStringLiteral("lblStoreName"));
    store->addWidget(storeCaption);
    store->addWidget(lblStoreName, 1);
    layout->addLayout(store);

    auto* lists = new QGridLayout;
    // Builds one column of the grid, with title, header strip and text box in rows 0 to 2, and
    // returns the box for its member. The object names are numbered differently: column 0 gives
    // lblList0 but ValueListEditor1.
    const auto list = [this, lists](int column, const char* caption, const char* memoName) {
        auto* title = new QLabel(QString::fromUtf8(caption), this);
        title->setObjectName(QStringLiteral("lblList%1").arg(column));
        lists->addWidget(title, 0, column);
        // One header row above the list: its column titles.
        auto* strip = new QWidget(this);
        strip->setObjectName(QStringLiteral("ValueListEditor%1").arg(column + 1));
        auto* stripLayout = new QHBoxLayout(strip);
        stripLayout->setContentsMargins(0, 0, 0, 0);
        auto* number = new QLabel(QString::fromUtf8("序列号"), strip);
        number->setFrameShape(QFrame::StyledPanel);
        number->setMinimumWidth(70);
        auto* name = new QLabel(QString::fromUtf8("商品名称"), strip);
        name->setFrameShape(QFrame::StyledPanel);
        stripLayout->addWidget(number);
        stripLayout->addWidget(name, 1);
        lists->addWidget(strip, 1, column);
        auto* memo = new QPlainTextEdit(this);
        memo->setObjectName(QLatin1String(memoName));
        memo->setReadOnly(true);
        // Without wrapping each entry stays on one line under the number and name titles, and a
        // long name scrolls sideways.
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        lists->addWidget(memo, 2, column);
        return memo;
    };
    suiMemo1 = list(0, "以下商品可能漏盘:", "suiMemo1");
    suiMemo2 = list(1, "以下商品可能多盘:", "suiMemo2");
    // The stretch of 1 gives the lists the extra height when the window grows.
    layout->addLayout(lists, 1);

    Label3 = new QLabel(QString::fromUtf8("请确认商品是否漏盘、多盘。"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QString::fromUtf8("若确认本次盘点无误请点击‘确定’，否则单击‘取消’。"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(Label3);
    layout->addWidget(Label4);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QString::fromUtf8("确 定"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QString::fromUtf8("取 消 "), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

void TfrmAllCheckMsg::FormShow()
{
    // Reset on every showing, so that btnCancelClick and the window's close button need not touch
    // it to mean no.
    blnOK = false;
    TfrmRootDialog::FormShow();
}

void TfrmAllCheckMsg::btnOKClick()
{
    blnOK = true;
    accept();
}

void TfrmAllCheckMsg::btnCancelClick()
{
    reject();
}

} // namespace lumora::stock::counts

/*
 * Builds the dialog that asks for a scale maker: a combo box filled from ScaleFormats and two
 * buttons that close it. Each item carries the stored entry as its data beside the text shown, and
 * chosenMaker turns that data back into a ScaleMaker once the dialog has closed.
 */
#include "reports/labels/TfrmOutChengType.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/translation/ControlTranslator.h"

namespace lumora::reports {

TfrmOutChengType::TfrmOutChengType(const forms::FormContext& context, QWidget* parent)
    : TfrmRootDialog(context, parent)
{
    setObjectName(QStringLiteral("frmOutChengType"));
    setWindowTitle(QString::fromUtf8("选择导出类型"));
    auto* layout = new QVBoxLayout(this);
    suiComboBox1 = new QComboBox(this);
    suiComboBox1->setObjectName(QStringLiteral("suiComboBox1"));
    // The entries stay the stored Chinese keys; the list shows them in the screen's language.
    for (const ScaleFormat& format : ScaleFormats())
        suiComboBox1->addItem(format.entry, format.entry);
    TranslateComboBoxKeys(suiComboBox1);
    suiComboBox1->setCurrentIndex(0);
    layout->addWidget(suiComboBox1);
    auto* buttons = new QHBoxLayout;
    suiButton1 = new QPushButton(QString::fromUtf8("确定"), this);
    suiButton1->setObjectName(QStringLiteral("suiButton1"));
    suiButton2 = new QPushButton(QString::fromUtf8("取消"), this);
    suiButton2->setObjectName(QStringLiteral("suiButton2"));
    buttons->addStretch();
    buttons->addWidget(suiButton1);
    buttons->addWidget(suiButton2);
    layout->addLayout(buttons);
    connect(suiButton1, &QPushButton::clicked, this, &QDialog::accept);
    connect(suiButton2, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 100);
}

ScaleMaker TfrmOutChengType::chosenMaker() const
{
    // Reads the item's data, not its text, so the lookup works in whatever language the list is
    // shown. Without a matching entry, as when nothing is selected, the first maker of the table
    // is returned.
    return ScaleMakerOfEntry(suiComboBox1->currentData().toString()).value_or(ScaleFormats().front().maker);
}

} // namespace lumora::reports

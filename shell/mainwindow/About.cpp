/*
 * Builds the about box completely in its constructor: a picture on the left, three lines of text
 * and an OK button on the right. The fixed captions are translated in one pass over the finished
 * dialog, and the values handed in are written into the labels afterwards.
 */
#include "shell/mainwindow/About.h"

#include "framework/translation/ControlTranslator.h"
#include "framework/translation/Translate.h"
#include "shell/tiles/PictureStore.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lumora::shell {

TfrmAbout::TfrmAbout(const QString& productCaption, const QString& editionName, const QString& databaseVersion,
                     QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    auto* layout = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(PictureStore::builtIn(QStringLiteral("logo"), QSize(64, 64)));
    picture->setAlignment(Qt::AlignTop);
    layout->addWidget(picture);

    auto* texts = new QVBoxLayout;
    lblSoftwareName = new QLabel(this);
    lblSoftwareName->setObjectName(QStringLiteral("lblSoftwareName"));
    // Works on a copy of the label's font, so that bold type and three more points apply to the
    // product name and not to the other lines.
    QFont nameFont = lblSoftwareName->font();
    nameFont.setBold(true);
    nameFont.setPointSize(nameFont.pointSize() + 3);
    lblSoftwareName->setFont(nameFont);
    lblVesion = new QLabel(this);
    lblVesion->setObjectName(QStringLiteral("lblVesion"));
    lblVersionNo = new QLabel(this);
    lblVersionNo->setObjectName(QStringLiteral("lblVersionNo"));
    texts->addWidget(lblSoftwareName);
    texts->addWidget(lblVesion);
    texts->addWidget(lblVersionNo);
    texts->addStretch(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    texts->addWidget(buttons);
    layout->addLayout(texts, 1);

    TranslateComponent(this);
    // The variable texts are set after the translation of the fixed ones.
    lblSoftwareName->setText(Translate(productCaption));
    // Edition and version are shown as passed in, without translation; a version of 3.2 reads
    // V3.2.
    lblVesion->setText(editionName);
    lblVersionNo->setText(QStringLiteral("V") + databaseVersion);
}

} // namespace lumora::shell

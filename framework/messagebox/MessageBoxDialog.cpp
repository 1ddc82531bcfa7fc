/*
 * Builds and runs the modal message box: title, icon, optional read-only detail, optional remember
 * box and the buttons. The caller sets kind, texts and countdown first; showing the window then
 * runs FormShow, which translates the captions, picks buttons and icon, lays out the panels and
 * starts the timer. Keys, clicks and the timer all end in the same button handlers. Yes alone
 * writes intReturn, so any other way of closing leaves its earlier value.
 */
#include "framework/messagebox/MessageBoxDialog.h"

#include "framework/translation/Translate.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace lumora {

namespace {

constexpr int kClientWidth = 394;
constexpr int kTopHeight = 100;
constexpr int kTitleLeft = 60;
constexpr int kTitleWidth = 300;
constexpr int kDetailHeight = 120;
// Space below the top panel that is present even without a detail text; the detail box takes it
// over, making it 143 high.
constexpr int kGap = 23;
constexpr int kSettingHeight = 25;
constexpr int kBottomHeight = 50;

// The four icons share one place and start hidden; FormShow reveals the one that matches
// DialogType.
QLabel* makeIcon(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap)
{
    auto* icon = new QLabel(parent);
    icon->setObjectName(QLatin1String(name));
    icon->setGeometry(8, 8, 40, 40);
    icon->setPixmap(parent->style()->standardIcon(pixmap).pixmap(40, 40));
    icon->hide();
    return icon;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QString& hint, int left)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    button->setGeometry(left, 8, 96, 32);
    // Keeps QDialog from making a focused button the default one; Enter is handled by previewKey
    // instead.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TfrmMessageBoxDialog::TfrmMessageBoxDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMessageBoxDialog"));
    setWindowTitle(QStringLiteral("提示"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    QFont formFont(QStringLiteral("Tahoma"));
    setFont(formFont);

    pnlTop = new QFrame(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    lblTitle = new QLabel(pnlTop);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setWordWrap(true);
    lblTitle->setFixedWidth(kTitleWidth);
    // Plain text keeps markup characters in a message from being interpreted.
    lblTitle->setTextFormat(Qt::PlainText);
    QFont titleFont(QStringLiteral("MS Sans Serif"));
    titleFont.setPixelSize(16);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->move(kTitleLeft, 16);
    imgRemind = makeIcon(pnlTop, "imgRemind", QStyle::SP_MessageBoxInformation);
    imgAsk = makeIcon(pnlTop, "imgAsk", QStyle::SP_MessageBoxQuestion);
    imgAlarm = makeIcon(pnlTop, "imgAlarm", QStyle::SP_MessageBoxWarning);
    imgErr = makeIcon(pnlTop, "imgErr", QStyle::SP_MessageBoxCritical);

    txtMessage = new QPlainTextEdit(this);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setReadOnly(true);
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Mouse events of a text edit arrive at its viewport, so the double-click has to be watched
    // there.
    txtMessage->viewport()->installEventFilter(this);
    txtMessage->hide();

    pnlSetting = new QFrame(this);
    pnlSetting->setObjectName(QStringLiteral("pnlSetting"));
    suiCheckBoxNoNote = new QCheckBox(QStringLiteral("记住本次选择"), pnlSetting);
    suiCheckBoxNoNote->setObjectName(QStringLiteral("suiCheckBoxNoNote"));
    suiCheckBoxNoNote->move(kTitleLeft, 4);
    pnlSetting->hide();

    pnlBottom = new QFrame(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setAutoFillBackground(true);
    QPalette bottomPalette = pnlBottom->palette();
    bottomPalette.setColor(QPalette::Window, QColor(231, 231, 231));
    pnlBottom->setPalette(bottomPalette);
    btnYes = makeButton(pnlBottom, "btnYes", QStringLiteral("是"), QStringLiteral("Enter"), 96);
    btnNo = makeButton(pnlBottom, "btnNo", QStringLiteral("否"), QStringLiteral("Esc"), 232);
    // Yes and No together span 96 to 328, and OK spans 164 to 260; both are centred on 212. They
    // can overlap because OK is never shown with the other two.
    btnOK = makeButton(pnlBottom, "btnOK", QStringLiteral("确定"), QStringLiteral("Enter"), 164);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMessageBoxDialog::btnOKClick);
    connect(btnYes, &QPushButton::clicked, this, &TfrmMessageBoxDialog::btnYesClick);
    connect(btnNo, &QPushButton::clicked, this, &TfrmMessageBoxDialog::btnNoClick);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmMessageBoxDialog::Timer1Timer);

    // The form previews every key, whichever control has the focus.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Has to come after all the widgets exist, since it positions every panel and icon.
    arrange();
}

void TfrmMessageBoxDialog::setTitle(const QString& title)
{
    lblTitle->setText(title);
}

// An empty text hides the box. The layout is not recomputed here; that waits for FormShow, so call
// this before showing the dialog.
void TfrmMessageBoxDialog::setDetail(const QString& detail)
{
    txtMessage->setPlainText(detail);
    // Kept as a flag because isVisible would be false as long as the dialog itself is not on
    // screen.
    m_detailVisible = !detail.isEmpty();
    txtMessage->setVisible(m_detailVisible);
}

void TfrmMessageBoxDialog::setRememberVisible(bool visible)
{
    m_rememberVisible = visible;
    pnlSetting->setVisible(visible);
}

bool TfrmMessageBoxDialog::rememberTicked() const
{
    return suiCheckBoxNoNote->isChecked();
}

void TfrmMessageBoxDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. Running FormShow again then would translate the captions twice and move the
    // window.
    if (!event->spontaneous())
        FormShow();
}

void TfrmMessageBoxDialog::FormShow()
{
    suiCheckBoxNoNote->setText(Translate(suiCheckBoxNoNote->text()));
    suiCheckBoxNoNote->adjustSize();
    btnYes->setText(Translate(btnYes->text()));
    btnNo->setText(Translate(btnNo->text()));
    btnOK->setText(Translate(btnOK->text()));

    // Kind 1 gets Yes and No; every other value gets the single OK button.
    const bool question = DialogType == 1;
    btnOK->setVisible(!question);
    btnYes->setVisible(question);
    btnNo->setVisible(question);

    arrange();

    imgRemind->setVisible(DialogType == 0);
    imgAsk->setVisible(DialogType == 1);
    imgAlarm->setVisible(DialogType == 2);
    imgErr->setVisible(DialogType == 3);

    // Zero or less means no countdown, and the box waits for the operator.
    if (SecondsCountdown > 0)
        Timer1->start();
    // Saved after translation, because each tick rebuilds the caption from it.
    strbtnOKCaption = btnOK->text();

    // isHidden asks for the button's own state, whether or not its parent is already on screen.
    if (!btnOK->isHidden())
        btnOK->setFocus();
    else if (!btnYes->isHidden())
        btnYes->setFocus();

    // The available area leaves out the taskbar and carries the screen's own origin, so this also
    // works on a second monitor.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// The height rule: the top panel grows with a title that wraps past it, a short title is centred
// in it, and the form is as high as the panels it shows.
void TfrmMessageBoxDialog::arrange()
{
    const int titleHeight = lblTitle->heightForWidth(kTitleWidth);
    lblTitle->resize(kTitleWidth, titleHeight);
    int topHeight = kTopHeight;
    // 32 is a margin of 16 above and below. A title 80 high gives a panel of 112; one 20 high
    // keeps 100 and starts at 40.
    if (titleHeight + 32 > kTopHeight) {
        topHeight = titleHeight + 32;
        lblTitle->move(kTitleLeft, 16);
    } else {
        lblTitle->move(kTitleLeft, (kTopHeight - titleHeight) / 2);
    }
    for (QLabel* icon : {imgRemind, imgAsk, imgAlarm, imgErr})
        icon->move(8, lblTitle->y() - 8);

    const int detailHeight = m_detailVisible ? kDetailHeight : 0;
    const int settingHeight = m_rememberVisible ? kSettingHeight : 0;
    // Without detail and remember box this is 100 + 23 + 50 = 173; the detail adds 120 and the
    // remember box 25, giving 318.
    const int formHeight = topHeight + kGap + detailHeight + settingHeight + kBottomHeight;

    pnlTop->setGeometry(0, 0, kClientWidth, topHeight);
    txtMessage->setGeometry(0, topHeight, kClientWidth, kGap + detailHeight);
    // Placed upwards from the bottom, so it sits directly above the button panel whatever the
    // heights above it are.
    pnlSetting->setGeometry(0, formHeight - kBottomHeight - settingHeight, kClientWidth, kSettingHeight);
    pnlBottom->setGeometry(0, formHeight - kBottomHeight, kClientWidth, kBottomHeight);
    setFixedSize(kClientWidth, formHeight);
}

// Handled keys are swallowed, so the focused control does not react to them as well. Others pass
// on, which keeps Ctrl+C working in the detail box.
bool TfrmMessageBoxDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (previewKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == txtMessage->viewport()) {
        // Lets the operator copy an error text.
        txtMessage->setFocus();
        txtMessage->selectAll();
        // Swallowing the event stops the text edit from replacing the full selection with a single
        // word.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Catches keys sent to the dialog itself, which the filter on its children does not see.
void TfrmMessageBoxDialog::keyPressEvent(QKeyEvent* event)
{
    if (!previewKey(event->key()))
        QDialog::keyPressEvent(event);
}

bool TfrmMessageBoxDialog::previewKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Both handlers are called, but each acts only when its button is shown, so exactly one of
        // them can close the box.
        btnOKClick();
        btnYesClick();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}

void TfrmMessageBoxDialog::btnOKClick()
{
    // OK closes through reject, which is enough because callers read intReturn and not the
    // dialog's result code.
    if (!btnOK->isHidden() && btnOK->isEnabled())
        reject();
}

void TfrmMessageBoxDialog::btnYesClick()
{
    if (!btnYes->isHidden() && btnYes->isEnabled()) {
        // Must be set before accept, as the caller reads it once exec returns.
        intReturn = 6;
        accept();
    }
}

void TfrmMessageBoxDialog::btnNoClick()
{
    if (!btnNo->isHidden() && btnNo->isEnabled())
        reject();
}

// One tick per second. Starting from 3, the button shows 2, 1 and 0, and the box closes with the
// last. On a question OK is hidden, so the countdown ends without giving an answer.
void TfrmMessageBoxDialog::Timer1Timer()
{
    --SecondsCountdown;
    btnOK->setText(strbtnOKCaption + QStringLiteral(" (") + QString::number(SecondsCountdown) + QStringLiteral("s)"));
    if (SecondsCountdown <= 0) {
        // Stopped first, so no further tick can count below zero.
        Timer1->stop();
        btnOKClick();
    }
}

} // namespace lumora

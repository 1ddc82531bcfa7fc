/*
 * Paints the start-up pictures in memory and provides two small windows for waits. TfrmLogoImage
 * draws its five pixmaps once in its constructor, which needs an existing QGuiApplication; the
 * splash window uses the logo object only while it is being built and keeps no reference to it.
 * Both windows have a QProgressBar as animation. A busy bar moves only while events are processed,
 * so code that blocks must show its window and let it paint first.
 */
#include "shell/startup/StartWindows.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/translation/ControlTranslator.h"
#include "framework/translation/Translate.h"

namespace lumora::shell {

namespace {

// The pictures are drawn by the program: a gradient with the product's word mark.
QPixmap drawPicture(const QSize& size, const QColor& from, const QColor& to, const QString& mark, const QString& line)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    // Text sizes follow the height: 220 gives a 55 pixel mark and a 22 pixel line, 120 gives 30
    // and 12.
    font.setPixelSize(size.height() / 4);
    painter.setFont(font);
    // The mark is centred in the upper three quarters and the line in the lower half. At 420x220
    // that is y 0 to 165 and y 110 to 212, so the centres lie near 82 and 161 and one-row texts
    // keep apart although the rectangles overlap.
    painter.drawText(pixmap.rect().adjusted(12, 0, -12, -size.height() / 4), Qt::AlignCenter, mark);
    font.setBold(false);
    font.setPixelSize(qMax(10, size.height() / 10));
    painter.setFont(font);
    painter.drawText(pixmap.rect().adjusted(12, size.height() / 2, -12, -8), Qt::AlignCenter | Qt::TextWordWrap, line);
    return pixmap;
}

// Each piece goes through Translate by itself and is appended without added spaces, so spacing has
// to be part of the pieces, as in ". ".
QString message(const char* const* pieces, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += Translate(QString::fromUtf8(pieces[i]));
    return text;
}

} // namespace

TfrmLogoImage::TfrmLogoImage()
{
    const QColor deep(20, 62, 112);
    const QColor light(64, 140, 196);
    imgVelmo_Background = drawPicture(QSize(800, 500), QColor(232, 240, 248), QColor(200, 216, 236), QStringLiteral("Lumora"), {});
    imgVelmo_Welcome = drawPicture(QSize(420, 220), deep, light, QStringLiteral("Lumora"), QStringLiteral("骁渡"));
    imgVelmo_PurchaseSalesStock = drawPicture(QSize(160, 120), QColor(24, 96, 64), QColor(88, 170, 120), QStringLiteral("Lumora"),
                                              QStringLiteral("进销存"));
    imgVelmo_WarehouseManagement = drawPicture(QSize(160, 120), deep, light, QStringLiteral("Lumora"), QStringLiteral("仓库管理"));
    imgVelmo_POS = drawPicture(QSize(160, 120), QColor(128, 48, 24), QColor(212, 120, 64), QStringLiteral("Lumora"), QStringLiteral("超市收银"));
}

bool TfrmLogoImage::LoadImage(const QString& strSoftwareName, QLabel* Image1) const
{
    const QPixmap* picture = nullptr;
    if (strSoftwareName == QLatin1String("骁渡中英文进销存软件"))
        picture = &imgVelmo_PurchaseSalesStock;
    else if (strSoftwareName == QLatin1String("骁渡中英文版仓库管理软件"))
        picture = &imgVelmo_WarehouseManagement;
    else if (strSoftwareName == QLatin1String("骁渡中英文超市收银软件"))
        picture = &imgVelmo_POS;
    if (!picture)
        return false;
    Image1->setPixmap(*picture);
    return true;
}

TfrmSplash::TfrmSplash(const TfrmLogoImage& logo, const QString& productCaption, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
    , lblMsg(new QLabel(this))
    , lblTime(new QLabel(this))
    , Image1(new QLabel(this))
    , Animate1(new QProgressBar(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmSplash"));
    auto* layout = new QVBoxLayout(this);
    if (productCaption.contains(QLatin1String("骁渡")))
        Image1->setPixmap(logo.imgVelmo_Welcome);
    layout->addWidget(Image1);
    static const char* const pieces[] = {"连接服务器", ". ", "请稍候", "..................."};
    lblMsg->setText(message(pieces, 4));
    layout->addWidget(lblMsg);
    Animate1->setTextVisible(false);
    Animate1->setRange(0, 1);
    layout->addWidget(Animate1);
    // The clock label is hidden but updated by the timer all the same, so making it visible is
    // enough; its first text arrives one second after construction at the earliest.
    lblTime->setVisible(false);
    layout->addWidget(lblTime);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TfrmSplash::timerTick);
    m_timer->start();
}

void TfrmSplash::startAnimation(bool run)
{
    // A range of 0..0 is the bar's busy animation.
    Animate1->setRange(0, run ? 0 : 1);
}

void TfrmSplash::timerTick()
{
    lblTime->setText(Translate(QStringLiteral("当前时间")) + QStringLiteral("：")
                     + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

TfrmShowMessage::TfrmShowMessage(const QString& message, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
    , lblMsg(new QLabel(message, this))
    , Animate1(new QProgressBar(this))
{
    setObjectName(QStringLiteral("frmShowMessage"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMsg);
    Animate1->setTextVisible(false);
    Animate1->setRange(0, 0);
    layout->addWidget(Animate1);
    resize(360, 90);
}

void TfrmShowMessage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The position depends on the final size, so it is set on showing: with 360x90 on an available
    // area of 1920x1040 at the origin, the centres (959, 519) and (179, 44) put the corner at
    // (780, 475).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Asks for painting at once instead of queueing an update, as the caller may go on with its
    // long step without returning to the event loop.
    repaint();
}

} // namespace lumora::shell

/*
 * Moves a small frameless progress bar from two sources: callers add amounts through progressStep,
 * and a timer adds 1 per tick. Showing the dialog fixes the bar's maximum and starts the timer,
 * and closing it stops the timer, so the limit and the interval must be set before it is shown.
 */
#include "framework/progress/ProgressForm.h"

#include <QCloseEvent>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace lumora {

TfrmProgressForm::TfrmProgressForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , suiProgressBar1(new QProgressBar(this))
    , Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmProgressForm"));
    setFixedSize(404, 50);
    auto* layout = new QVBoxLayout(this);
    suiProgressBar1->setRange(0, 100);
    suiProgressBar1->setValue(10);
    suiProgressBar1->setTextVisible(true);
    layout->addWidget(suiProgressBar1);
    connect(Timer1, &QTimer::timeout, this, &TfrmProgressForm::Timer1Timer);
}

void TfrmProgressForm::progressStep(int amount)
{
    // QProgressBar ignores a value outside its range, so without qMin an overshooting step would
    // be lost: with maximum 100, 95 plus 10 gives 100.
    suiProgressBar1->setValue(qMin(suiProgressBar1->maximum(), suiProgressBar1->value() + amount));
}

void TfrmProgressForm::Timer1Timer()
{
    if (suiProgressBar1->value() < intProgressMax)
        suiProgressBar1->setValue(suiProgressBar1->value() + 1);
}

void TfrmProgressForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (intProgressMax == 0)
        intProgressMax = 100;
    if (intTimerIntervel == 0)
        intTimerIntervel = 100;
    suiProgressBar1->setMaximum(intProgressMax);
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
    Timer1->start(intTimerIntervel);
}

void TfrmProgressForm::closeEvent(QCloseEvent* event)
{
    Timer1->stop();
    QDialog::closeEvent(event);
}

} // namespace lumora

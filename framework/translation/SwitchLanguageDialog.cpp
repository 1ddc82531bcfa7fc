/*
 * Lets the user pick the interface language, stores its code in the INI file and offers a restart
 * through a replaceable launcher. The constructor builds the controls, showEvent translates them
 * and marks the session's language, and suibtSaveClick stores the choice, asks about the restart
 * and closes.
 */
#include "framework/translation/SwitchLanguageDialog.h"

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/ini/IniFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace lumora {

RestartLauncher ProgramRestartLauncher()
{
    return [] {
        // The new process is detached, so it outlives this one. quit only asks the event loop to
        // end, so control still returns to the caller.
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
        QCoreApplication::quit();
    };
}

TfrmSwitchLanguage::TfrmSwitchLanguage(QString configIniPath, RestartLauncher restart, QWidget* parent)
    : QDialog(parent)
    , m_configIniPath(std::move(configIniPath))
    , m_restart(std::move(restart))
{
    setObjectName(QStringLiteral("frmSwitchLanguage"));
    setWindowTitle(QStringLiteral("切换语言"));
    setModal(true);

    suiRadioGroupLanguage = new QGroupBox(this);
    suiRadioGroupLanguage->setObjectName(QStringLiteral("suiRadioGroupLanguage"));
    rbChinese = new QRadioButton(QStringLiteral("中文"), suiRadioGroupLanguage);
    rbEnglish = new QRadioButton(QStringLiteral("English"), suiRadioGroupLanguage);
    m_items = new QButtonGroup(this);
    // The button ids are the language codes themselves, so checkedId gives the value to store and
    // SessionLanguage finds the button to mark.
    m_items->addButton(rbChinese, LanguageChinese);
    m_items->addButton(rbEnglish, LanguageEnglish);
    auto* itemsLayout = new QVBoxLayout(suiRadioGroupLanguage);
    itemsLayout->addWidget(rbChinese);
    itemsLayout->addWidget(rbEnglish);

    suibtSave = new QPushButton(QStringLiteral("确    定"), this);
    suibtSave->setObjectName(QStringLiteral("suibtSave"));
    suibtCancel = new QPushButton(QStringLiteral("取    消"), this);
    suibtCancel->setObjectName(QStringLiteral("suibtCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suibtSave);
    buttons->addWidget(suibtCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(suiRadioGroupLanguage);
    layout->addLayout(buttons);

    connect(suibtSave, &QPushButton::clicked, this, &TfrmSwitchLanguage::suibtSaveClick);
    connect(suibtCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int TfrmSwitchLanguage::selectedLanguage() const
{
    return m_items->checkedId();
}

void TfrmSwitchLanguage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimised window is
    // restored. Acting on it would translate the captions again and reset a choice not yet saved.
    if (event->spontaneous())
        return;
    TranslateComponent(this);
    // The running language is marked, not the stored one; a code without a button leaves the
    // selection as it was.
    if (QAbstractButton* current = m_items->button(SessionLanguage()))
        current->setChecked(true);
}

void TfrmSwitchLanguage::suibtSaveClick()
{
    const int chosen = selectedLanguage();
    if (chosen >= 0) {
        IniFile ini(m_configIniPath);
        const QString value = QString::number(chosen);
        // The write is tried only when the stored value differs, so confirming the stored language
        // does not depend on a writable file.
        if (ini.readString(QStringLiteral("Language"), QStringLiteral("LanguageFlag")) != value
            && !ini.writeString(QStringLiteral("Language"), QStringLiteral("LanguageFlag"), value)) {
            // Not stored: saying the switch succeeded would be false.
            ShowError(Translate(QStringLiteral("保存失败")), m_configIniPath);
            // The dialog stays open with the choice intact, so saving can be tried again.
            return;
        }
    }
    const QString question = Translate(QStringLiteral("切换语言成功。重新启动系统后才生效。")) + QLatin1Char('\n')
        + Translate(QStringLiteral("是否需要立即重新启动系统？"));
    // An empty launcher is allowed and leaves the restart to the user. The dialog closes after
    // either answer.
    if (AskYesNo(question) == ui::MessageResultYes && m_restart)
        m_restart();
    accept();
}

} // namespace lumora

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <functional>

#include "backoffice/messaging/MessagingLists.h"
#include "backoffice/messaging/OASend.h"
#include "framework/messagebox/MessageBox.h"
#include "framework/messagebox/MessageBoxDialog.h"
#include "framework/translation/SessionLanguage.h"
#include "platform/grid/DataGridView.h"
#include "shell/mainwindow/MessagePolling.h"
#include "shell/mainwindow/OARec.h"
#include "tests/support/OnModal.h"
#include "tests/support/RoadHarness.h"
#include "tests/support/ScriptedDialogService.h"
#include "tests/support/VisibleTexts.h"

using namespace lumora;
using namespace lumora::shell;

namespace {

// The program on the demonstration account set with the administrator logged in through the
// wizard; `drive` works on the shown main window.
class MessagingRoad : public test::RoadHarness {
protected:
    // With `polling` the set uses internal messages, so the main window polls for them.
    void run(int language, const std::function<void(TfrmMain&)>& drive, bool polling = false)
    {
        chooseLanguage(language);
        loginToDemoSet(language == LanguageEnglish ? "MsgDemoEn" : "MsgDemo",
                       language == LanguageEnglish ? QStringLiteral("Demo") : QString::fromUtf8("演示帐套"),
                       [polling](shell::TStartup& s, const QString& database) {
                           if (polling)
                               s.catalogue().execute(QStringLiteral("UPDATE AccountInfo SET USeOA=1 WHERE DBName=?"), {database});
                       });
        RoadHarness::run(drive);
    }

    // Picks the operator of that code as the one recipient, by a double click on his row.
    static void chooseRecipient(messaging::TfrmOASend& sender, const QString& userCode)
    {
        const int field = sender.dtsUser.fieldIndex(QStringLiteral("UserCode"));
        for (int row = 0; row < sender.dtsUser.recordCount(); ++row) {
            if (sender.dtsUser.valueAt(row, field).toString() != userCode)
                continue;
            const QModelIndex cell = sender.dbgUser->model()->index(row, 0);
            sender.dbgUser->setCurrentIndex(cell);
            const QPoint at = sender.dbgUser->visualRect(cell).center();
            QTest::mouseClick(sender.dbgUser->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(sender.dbgUser->viewport(), Qt::LeftButton, {}, at);
            QApplication::processEvents();
            return;
        }
        ADD_FAILURE() << "no operator " << userCode.toStdString();
    }

    // A click as the window system hands it to the window under the pointer.
    static void clickOn(QWidget* widget)
    {
        QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, widget->mapTo(widget->window(), widget->rect().center()));
        QApplication::processEvents();
    }

    // The pop-up of the message of that subject, once the main window's poll has raised it and it
    // has risen to rest.
    static QPointer<TfrmOARec> popupAtRest(TfrmMain& main, const QString& subject)
    {
        QPointer<TfrmOARec> popup;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (TfrmOARec* raised : main.findChildren<TfrmOARec*>())
                if (raised->isVisible() && raised->lblSubject->text() == subject)
                    popup = raised;
            return popup && !popup->Timer1->isActive();
        }, 10000)) << "raised and at rest";
        return popup;
    }

    static void expectClear(const TfrmOARec& popup, const QList<QAbstractButton*>& buttons)
    {
        for (const QAbstractButton* button : buttons) {
            const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_FALSE(popup.frameGeometry().intersects(shown)) << button->objectName().toStdString();
        }
    }

    // Closes the pop-up by its close button, or by Esc in its active window (a key goes to the
    // active window), and expects it gone and the sender still open.
    static void closePopup(QPointer<TfrmOARec>& popup, bool byEsc, const messaging::TfrmOASend& sender)
    {
        if (byEsc) {
            clickOn(popup->ReceiveMsg);
            popup->activateWindow();
            QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
        } else {
            clickOn(popup->btnClose);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(popup.isNull()) << (byEsc ? "Esc closes the pop-up" : "its close button takes the click");
        EXPECT_TRUE(sender.isVisible()) << "and leaves the sender open";
    }

    static void quitSender(messaging::TfrmOASend& sender)
    {
        clickOn(sender.btnQuit);
        if (sender.isVisible()) {
            ADD_FAILURE() << "退出 closes the sender";
            sender.close();
        }
    }
};

// From the menu: the administrator posts a notice on the notice board and sends 张三 a message;
// the next poll of 张三's workstation shows it, once.
TEST_P(MessagingRoad, PostANoticeAndSendAMessageTheRecipientsPollShows)
{
    ScopedSessionLanguage restore(LanguageChinese);
    run(LanguageChinese, [&](TfrmMain& main) {
        db::Connection& account = startup->PADOConnetion1();
        main.clickMenuItem(QStringLiteral("NFZAffic"));
        QList<messaging::TfrmAfficheInfo*> boards = main.findChildren<messaging::TfrmAfficheInfo*>();
        ASSERT_EQ(boards.size(), 1);
        messaging::TfrmAfficheInfo& board = *boards.first();
        const int before = board.dtsBaseData.recordCount();
        EXPECT_GE(before, 3) << "the demonstration notices";
        test::onModal<messaging::TfrmAfficheEdit>([](messaging::TfrmAfficheEdit& dialog) {
            dialog.edtSubject->setText(QString::fromUtf8("年终盘点"));
            dialog.edtSubject->setModified(true);
            Q_EMIT dialog.edtSubject->editingFinished();
            dialog.memContent->setPlainText(QString::fromUtf8("12月28日全仓盘点"));
            dialog.suibtSave->click();
        }, [&] { board.bAdd->trigger(); });
        EXPECT_EQ(board.dtsBaseData.recordCount(), before + 1);
        EXPECT_EQ(account.scalar(QStringLiteral("SELECT AfficheUserNo FROM FZAffiche WHERE AfficheSubject=?"), {QString::fromUtf8("年终盘点")})
                      .toString(),
                  QStringLiteral("001"));

        test::onModal<messaging::TfrmOASend>([&](messaging::TfrmOASend& sender) {
            chooseRecipient(sender, QStringLiteral("zhangsan"));
            sender.edtSubject->setText(QString::fromUtf8("盘点"));
            sender.EdtMsg->setPlainText(QString::fromUtf8("请看公告栏的年终盘点安排"));
            QTest::keyClick(sender.EdtMsg, Qt::Key_Return, Qt::ControlModifier);
            sender.btnQuit->click();
        }, [&] { main.clickMenuItem(QStringLiteral("NOASend")); });
        EXPECT_EQ(messages.titles().filter(QStringLiteral("【OA】")), QStringList{QString::fromUtf8("【OA】发送成功!")});

        QStringList shown;
        PollMessages(account, QStringLiteral("002"), [&](const ReceivedMessage& message) { shown << message.subject; });
        EXPECT_TRUE(shown.contains(QString::fromUtf8("盘点"))) << shown.join(u'|').toStdString();
        shown.clear();
        PollMessages(account, QStringLiteral("002"), [&](const ReceivedMessage& message) { shown << message.subject; });
        EXPECT_TRUE(shown.isEmpty()) << "shown once";
        EXPECT_EQ(account.scalar(QStringLiteral("SELECT Flag FROM FZOAInfo WHERE SendSubject=?"), {QString::fromUtf8("盘点")}).toInt(), 1);
    });
}

// A message another operator sends while the administrator has the sender open: the main window's
// poll raises its pop-up over the modal sender, clear of the sender's buttons, and the pop-up takes
// the clicks and the Esc that reach its window (as the window system delivers them) while the
// sender stays open; the sender's own 退出 still closes it afterwards.
TEST_P(MessagingRoad, APopupRaisedOverTheOpenSenderTakesItsClicksAndEsc)
{
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        SCOPED_TRACE(language == LanguageEnglish ? "English" : "Chinese");
        ScopedSessionLanguage restore(LanguageChinese);
        run(language, [&](TfrmMain& main) {
            ASSERT_TRUE(main.Timer1->isActive()) << "the set uses internal messages";
            db::Connection& account = startup->PADOConnetion1();
            const auto arrives = [&](const char* subject) {
                account.execute(QStringLiteral("INSERT INTO FZOAInfo (SendOperaterID, ReceiveOperaterID, SendTime, SendSubject, SendMsg, Flag) "
                                               "VALUES ('002', '001', '2026-12-14 10:30:00', ?, ?, 0)"),
                                {QString::fromUtf8(subject), QStringLiteral("Please come to the warehouse.")});
                return popupAtRest(main, QString::fromUtf8(subject));
            };
            QPointer<messaging::TfrmOASend> opened;
            test::onModal<messaging::TfrmOASend>([&](messaging::TfrmOASend& sender) {
                opened = &sender;
                QPointer<TfrmOARec> popup = arrives("Samples");
                ASSERT_TRUE(popup);
                if (language == LanguageEnglish) {
                    // The sender's name is as people gave it.
                    const QStringList chinese = test::VisibleChineseTexts(*popup);
                    EXPECT_EQ(chinese.filter(QRegularExpression(QStringLiteral("^(?!SendOperator)"))), QStringList());
                }
                expectClear(*popup, {sender.btnSend, sender.btnQuit});
                closePopup(popup, false, sender);

                popup = arrives("Stock count");
                ASSERT_TRUE(popup);
                closePopup(popup, true, sender);
                quitSender(sender);
            }, [&] { main.clickMenuItem(QStringLiteral("NOASend")); });
            EXPECT_TRUE(opened.isNull()) << "the sender is gone";
        }, true);
        startup = makeStartup();
    }
}

// Sent to oneself: the main window's poll raises the pop-up while the success box is still up,
// longer than a poll. It rests clear of the buttons of the box and of the sender beneath it. Once the
// box is closed with 确定 the pop-up goes with the sender: it rests clear of the sender's buttons and
// takes the click on its close button, or the Esc, that reach its window, and the sender stays open.
TEST_P(MessagingRoad, APopupRaisedOverTheSuccessBoxStaysUsableOnceTheBoxCloses)
{
    for (const int language : {LanguageChinese, LanguageEnglish}) {
        SCOPED_TRACE(language == LanguageEnglish ? "English" : "Chinese");
        ScopedSessionLanguage restore(LanguageChinese);
        run(language, [&](TfrmMain& main) {
            ASSERT_TRUE(main.Timer1->isActive()) << "the set uses internal messages";
            db::Connection& account = startup->PADOConnetion1();
            const QString me = account.scalar(QStringLiteral("SELECT UserCode FROM JBUser WHERE UserNo='001'")).toString();
            // The program's own boxes, not the scripted ones.
            DialogMessageService boxes;
            ScopedMessageService shown(boxes);
            QPointer<messaging::TfrmOASend> opened;
            test::onModal<messaging::TfrmOASend>([&](messaging::TfrmOASend& sender) {
                opened = &sender;
                for (const bool byEsc : {false, true}) {
                    SCOPED_TRACE(byEsc ? "Esc" : "close button");
                    const QString subject = byEsc ? QStringLiteral("Stock count") : QStringLiteral("Samples");
                    chooseRecipient(sender, me);
                    sender.edtSubject->setText(subject);
                    sender.EdtMsg->setPlainText(QStringLiteral("Please come to the warehouse."));
                    QPointer<TfrmOARec> popup;
                    bool boxUp = false;
                    QTimer::singleShot(0, [&] {
                        auto* box = qobject_cast<TfrmMessageBoxDialog*>(QApplication::activeModalWidget());
                        if (!box)
                            return;
                        boxUp = true;
                        popup = popupAtRest(main, subject);
                        if (popup)
                            expectClear(*popup, {box->btnOK, sender.btnSend, sender.btnQuit});
                        clickOn(box->btnOK);
                        if (box->isVisible()) {
                            ADD_FAILURE() << "确定 closes the box";
                            box->close();
                        }
                    });
                    sender.btnSend->click();
                    ASSERT_TRUE(boxUp) << "the success box";
                    ASSERT_TRUE(popup);
                    EXPECT_TRUE(QTest::qWaitFor([&] { return popup && !popup->Timer1->isActive(); }, 10000));
                    ASSERT_TRUE(popup);
                    expectClear(*popup, {sender.btnSend, sender.btnQuit});
                    closePopup(popup, byEsc, sender);
                    ASSERT_TRUE(sender.isVisible());
                }
                quitSender(sender);
            }, [&] { main.clickMenuItem(QStringLiteral("NOASend")); });
            EXPECT_TRUE(opened.isNull()) << "the sender is gone";
        }, true);
        startup = makeStartup();
    }
}

// Pictures of the message sender with a received message's pop-up beside it, Chinese and English.
TEST_P(MessagingRoad, SenderWithAPopupScreenshots)
{
    if (backend() != db::Backend::Sqlite)
        GTEST_SKIP() << "one engine is enough for pictures";
    for (const auto& [language, file] : {std::pair{LanguageChinese, "message-sender-zh.png"}, std::pair{LanguageEnglish, "message-sender-en.png"}}) {
        ScopedSessionLanguage restore(LanguageChinese);
        run(language, [&, language = language, file = file](TfrmMain& main) {
            test::onModal<messaging::TfrmOASend>([&](messaging::TfrmOASend& sender) {
                chooseRecipient(sender, QStringLiteral("zhangsan"));
                chooseRecipient(sender, QStringLiteral("lisi"));
                sender.edtSubject->setText(language == LanguageEnglish ? QStringLiteral("Stock count") : QString::fromUtf8("盘点"));
                sender.EdtMsg->setPlainText(language == LanguageEnglish ? QStringLiteral("The year-end count starts on 28 December.")
                                                                        : QString::fromUtf8("12月28日开始年终盘点。"));
                if (language == LanguageEnglish) {
                    EXPECT_EQ(test::VisibleChineseTexts(sender), QStringList());
                }
                ReceivedMessage received{QVariant(), language == LanguageEnglish ? QStringLiteral("Zhang San") : QString::fromUtf8("张三"),
                                         QDateTime(QDate(2026, 11, 11), QTime(10, 30)),
                                         language == LanguageEnglish ? QStringLiteral("Samples") : QString::fromUtf8("样品"),
                                         language == LanguageEnglish ? QStringLiteral("The new samples are ready in the warehouse.")
                                                                     : QString::fromUtf8("新品样品已备好，请来仓库领取。")};
                TfrmOARec popup(&main);
                popup.setMessage(received);
                if (language == LanguageEnglish) {
                    EXPECT_EQ(test::VisibleChineseTexts(popup), QStringList());
                }
                const QPixmap window = sender.grab();
                const QPixmap note = popup.grab();
                // The pop-up rests clear of the sender's buttons, as it does on the screen.
                constexpr int kGap = 8;
                QPixmap picture(window.width() + kGap + note.width(), std::max(window.height(), note.height()));
                picture.fill(Qt::white);
                QPainter painter(&picture);
                painter.drawPixmap(0, 0, window);
                painter.setPen(Qt::darkGray);
                const QPoint at(window.width() + kGap, picture.height() - note.height() - 1);
                painter.drawPixmap(at, note);
                painter.drawRect(QRect(at, note.size()).adjusted(-1, -1, 0, 0));
                painter.end();
                const QString folder = qEnvironmentVariable("LUMORA_SCREENSHOT_DIR");
                if (!folder.isEmpty()) {
                    EXPECT_TRUE(picture.save(QDir(folder).filePath(QString::fromLatin1(file))));
                }
                sender.close();
            }, [&] { main.clickMenuItem(QStringLiteral("NOASend")); });
        });
        startup = makeStartup();
    }
}

LUMORA_INSTANTIATE_BACKENDS(MessagingRoad);

} // namespace

#pragma once

#include <QStringList>

#include "backoffice/admin/AdminContext.h"

namespace lumora::test {

// Administration dialogs that answer from fields the test sets and record the titles they were
// asked with.
class ScriptedAdminDialogs : public admin::AdminDialogs {
public:
    QString saveName;
    QString openName;
    QString folder;
    QStringList titles;
    QString askSaveFileName(QWidget*, const QString& title, const QString&) override
    {
        titles << title;
        return saveName;
    }
    QString askOpenFileName(QWidget*, const QString& title, const QString&) override
    {
        titles << title;
        return openName;
    }
    QString askFolder(QWidget*, const QString& title) override
    {
        titles << title;
        return folder;
    }
    bool pickUser(QWidget*, const QString&, QString& userCode, QString& userName) override
    {
        userCode = QStringLiteral("system");
        userName = QStringLiteral("系统管理员");
        return true;
    }
};

} // namespace lumora::test

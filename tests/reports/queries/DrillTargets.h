#pragma once

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include "framework/forms/FormContext.h"
#include "framework/windows/WindowLauncher.h"
#include "reports/queries/QueryDeclaration.h"
#include "reports/queries/TfrmDeclaredQuery.h"

namespace lumora::test {

// A query window a drill opens: a window of its own under its owner, kept when closed, its server
// time fixed.
inline reports::TfrmDeclaredQuery* OpenDrilledQuery(const forms::FormContext& context, const reports::QueryDeclaration& declaration,
                                                    QWidget* owner, const QDateTime& serverTime)
{
    auto* query = new reports::TfrmDeclaredQuery(context, declaration, owner);
    query->setWindowFlag(Qt::Window);
    query->setAttribute(Qt::WA_DeleteOnClose, false);
    query->serverTime = [serverTime] { return serverTime; };
    query->show();
    return query;
}

// The launcher of the query tests: opens the declared query window a drill asks for (one, freed
// with its owner or the next drill), its server time fixed, and records the documents asked for as
// "class/number".
class DrillTargets : public windows::WindowLauncher {
public:
    DrillTargets(const forms::FormContext& context, QDateTime serverTime) : m_context(context), m_serverTime(std::move(serverTime)) {}
    QStringList documents;
    QPointer<reports::TfrmDeclaredQuery> query;

    QWidget* openWindow(const QString&, const windows::WindowRequest&) override { return nullptr; }
    QWidget* openOwned(const QString& className, const windows::WindowRequest& request, QWidget* owner) override
    {
        const reports::QueryDeclaration* declaration = reports::FindQueryDeclaration(className);
        if (!declaration) {
            documents << className + QLatin1Char('/') + request.orderNo;
            return nullptr;
        }
        delete query.data();
        query = OpenDrilledQuery(m_context, *declaration, owner, m_serverTime);
        return query;
    }
    QWidget* findOpenWindow(const QString&) const override { return nullptr; }
    void closeAll() { delete query.data(); }

private:
    const forms::FormContext& m_context;
    const QDateTime m_serverTime;
};

} // namespace lumora::test

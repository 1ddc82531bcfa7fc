#pragma once

#include <QString>

#include <memory>

#include "platform/db/Connection.h"

namespace lumora::test {

// A database file (an account-set template, the demonstration set) restored onto the test's server
// under a scratch name made from `prefix`, opened, and dropped again when the object goes. A
// failed restore or open fails the test; connection() is then closed.
class RestoredDatabase {
public:
    RestoredDatabase(db::Connection& server, const QString& file, const QString& prefix);
    ~RestoredDatabase();
    RestoredDatabase(const RestoredDatabase&) = delete;
    RestoredDatabase& operator=(const RestoredDatabase&) = delete;

    db::Connection& connection() { return *m_connection; }
    const QString& name() const { return m_name; }

private:
    db::Connection& m_server;
    QString m_name;
    std::unique_ptr<db::Connection> m_connection;
};

} // namespace lumora::test

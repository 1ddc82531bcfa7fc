#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <source_location>
#include <vector>

#include "platform/db/Backend.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"

namespace lumora::db {

// One named Qt SQL connection with the system's rules: every value bound, every failure raised as a
// classified DbException, and one transaction at a time that inner work joins (see Transaction).
// Set LUMORA_SQL_LOG=1 to log each statement with its bound values.
class Connection {
public:
    explicit Connection(ConnectionParams params, QString connectionName = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the connection; on failure returns false with the driver's text in *errorText.
    bool open(QString* errorText = nullptr);
    // Opens the connection with other parameters (another database of the same server, as a rule).
    bool open(ConnectionParams params, QString* errorText = nullptr);
    void close();
    bool isOpen() const;
    // Closes and opens again with the same parameters and a new timeout.
    bool reconnect(int connectTimeoutSeconds, QString* errorText = nullptr);

    Backend backend() const { return m_params.backend; }
    const Dialect& dialect() const { return Dialect::forBackend(m_params.backend); }
    const ConnectionParams& params() const { return m_params; }
    const QString& connectionName() const { return m_name; }
    QSqlDatabase database() const;

    // Runs one statement with positional "?" values; throws DbException on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& values = {},
                   std::source_location where = std::source_location::current());
    // Runs one statement and returns the number of rows it changed.
    int execute(const QString& sql, const QVariantList& values = {},
                std::source_location where = std::source_location::current());
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& values = {},
                    std::source_location where = std::source_location::current());
    // A prepared statement to run many times (bind and call execPrepared).
    QSqlQuery prepare(const QString& sql, std::source_location where = std::source_location::current());
    void execPrepared(QSqlQuery& query, std::source_location where = std::source_location::current());

    bool inTransaction() const { return m_transactionDepth > 0; }
    // Work that may only follow the outcome of the open transaction: run in the order given once
    // the owner has committed, or once the transaction has rolled back; the other list is dropped.
    // Throws when no transaction is open. The hooks must not throw; a throwing hook is logged.
    void afterCommit(std::function<void()> hook,
                     std::source_location where = std::source_location::current());
    void afterRollback(std::function<void()> hook,
                       std::source_location where = std::source_location::current());
    // Throws when no transaction is open: helpers and postings join the caller's transaction.
    void requireTransaction(std::source_location where = std::source_location::current()) const;

    // Raises a DbException for a driver error on this connection.
    [[noreturn]] void raise(const QSqlError& error, const QString& statement,
                            std::source_location where = std::source_location::current()) const;

private:
    friend class Transaction;
    void begin();
    void commit();
    void rollback();
    void logStatement(const QString& sql, const QVariantList& values) const;
    void finishTransaction(bool committed);

    ConnectionParams m_params;
    QString m_name;
    int m_transactionDepth = 0;
    bool m_rollbackOnly = false;
    std::vector<std::function<void()>> m_afterCommit;
    std::vector<std::function<void()>> m_afterRollback;
};

// Opens a transaction when none is open, else joins the open one. Only the owner commits; an owner
// destroyed before commit rolls back, and a joined guard destroyed before commit marks the whole
// transaction for rollback, so an inner failure cannot be committed by the outer caller.
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    bool owner() const { return m_owner; }

private:
    Connection& m_connection;
    bool m_owner;
    bool m_done = false;
};

} // namespace lumora::db

#pragma once

#include <QStringList>

class QLineEdit;

#include "tests/support/RowBuilder.h"
#include "tests/support/ScratchDatabase.h"

namespace lumora::test {

// Base of suites that run each case on SQLite and on PostgreSQL over a fresh account database:
// the schema, views and seed rows loaded (the administrator "001" among them). Instantiate with
// LUMORA_INSTANTIATE_BACKENDS.
class AccountDatabaseTest : public BackendTest {
protected:
    ScratchContent scratchContent() const override;

    int count(const QString& sql, const QVariantList& values = {});
    // The operation-log lines written so far, oldest first.
    QStringList logLines();

    // Text typed into a line edit and left, as the operator does it.
    static void typeInto(QLineEdit* edit, const QString& text);
};

} // namespace lumora::test

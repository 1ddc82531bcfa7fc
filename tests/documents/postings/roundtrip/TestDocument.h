#pragma once

#include <QString>

#include <random>

#include "documents/postings/step/DocumentStep.h"
#include "framework/session/LoginContext.h"
#include "platform/db/Connection.h"

// A test document kind whose approval calls every posting operation, on a header and line table
// pair of its own (TestPosting / TestPostingDetail) created by the fixture:
//   counters: the numbers of its generated delivery and customer receipt;
//   stock and cost: PostStock of its lines into its warehouse with cost (UpdateCostPrice inside);
//   generated documents: a delivery (InsertStockDocument, InsertStockDocumentLines) and a customer
//   receipt settling it (InsertPayment, InsertPaymentLine, AddCKXSCheckPayment), linked
//   back (SetOrderField); un-approval deletes them (DeleteGeneratedDocuments), the red copy
//   generates their negated counterparts and marks them reversed;
//   settled documents: each line settles a receipt or an expense (ApplyJHPayLines);
//   partners: the supplier's payable and the client's advance (UpdateSupplierAmount,
//   UpdateClientAmount); accounts: UpdateAccountAmount;
//   order lines: UpdateOrderFinish and AddOrderReturnQty on the purchase order lines it names;
//   last prices: UpdateLastBuyPrice.
// Lines without a settled document (PayOrderNo empty) settle nothing; a header without ClientNo
// generates nothing.
namespace lumora::test {

// Creates the two tables and the masters the documents name: warehouse "W1", supplier "S1",
// client "C1", goods "G01".."Gnn" (cost 0), a purchase order "O1" with one line per goods, and the
// settled receipt "K0" and expense "E0".
void CreateTestPostingTables(db::Connection& connection, int goodsCount);

// The step runner's description of the kind.
documents::DocumentKind TestPostingKind();
documents::Postings TestPostingApprove();
documents::Postings TestPostingUnApprove();
documents::Postings TestPostingRed();

TAccountOptions TestPostingOptions();

struct TestLine {
    QString goodsNo;
    double quantity = 0;
    double price = 0;
    QString payOrderNo; // "K0" (TableType 1), "E0" (TableType 2) or empty
    double collated = 0;
};

// Stores a document, not approved: header Amount the sum of the lines' Quantity × Price at 4
// decimals, every line linked to its goods' line of order "O1".
void AddTestPosting(db::Connection& connection, const QString& orderNo, const QList<TestLine>& lines, bool generates);

// Random lines over the goods: fractional quantities (3 decimals) and prices (4 decimals).
QList<TestLine> RandomLines(std::mt19937& random, int goodsCount, int lineCount, bool settles);

// Opens the stored document and approves it with other postings (the killed approval).
documents::StepResult RunTestPostingStep(db::Connection& connection, const QString& orderNo, const documents::Postings& postings);

// Opens the stored document and runs one step on it.
documents::StepResult ApproveTestPosting(db::Connection& connection, const QString& orderNo);
documents::StepResult UnApproveTestPosting(db::Connection& connection, const QString& orderNo);
documents::StepResult RedTestPosting(db::Connection& connection, const QString& orderNo);

} // namespace lumora::test

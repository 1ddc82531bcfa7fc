#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

#include "documents/base/TfrmRootOrder.h"

namespace lumora::db {
class Connection;
}

// A small document kind for the tests of the document windows: a header table TDOrder over a line
// table TDOrderDetail, their module statements and grid columns (data numbers "frmTestOrder" and
// "frmTestOrderDetail"), a number counter "TDOrder" (prefix "TD") and the module "frmTestOrder"
// ("测试单", ModuleId 900) registered as a main module, so that the operators' rights apply.
namespace lumora::test {

inline constexpr int kTestOrderModuleId = 900;

// Creates the tables and rows above in an account database.
void CreateTestDocumentKind(db::Connection& connection);

// A stored document: its header columns and its lines (GoodsCode, Quantity, Price), numbered 1, 2, …
struct TestDocumentLine {
    QString goodsCode;
    double quantity = 0;
    double price = 0;
};
void InsertTestDocument(db::Connection& connection, const QString& orderNo, const QList<TestDocumentLine>& lines,
                        int checkFlag = 0, int redFlag = 0, int hasRed = 0);

// The document window of the test kind. Its steps are those a document states: the shared save
// (blank lines are those without GoodsCode; Quantity and Amount summed into the header), deletion
// through DeleteOrderRows, and approval, un-approval and red reversal through the document step,
// with `postings` as the document's postings. The red copy negates Quantity and Amount.
class TfrmTestOrder : public documents::TfrmRootOrder {
    Q_OBJECT
public:
    explicit TfrmTestOrder(const forms::FormContext& context, QWidget* parent = nullptr);

    // The document's checks; returns the message of the first failed one (shown by it), else empty.
    std::function<QString(data::DataSet& header, data::DataSet& lines)> validator;
    // The document's postings (none by default), run by every step inside its transaction.
    documents::Postings postings = [](const documents::PostingContext&, data::DataSet&, data::DataSet&) {};

    void ValidateOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void SaveOrder(int flag, QString& error) override;
    void DeleteOrderData(const QString& orderNo, int flag) override;
    void CheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void UnCheckOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
    void RedOrder(data::DataSet& header, data::DataSet& lines, QString& error) override;
};

} // namespace lumora::test

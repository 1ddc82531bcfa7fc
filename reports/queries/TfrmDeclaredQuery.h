#pragma once

#include "reports/base/TfrmRootQryChart.h"
#include "reports/queries/QueryDeclaration.h"

class QLineEdit;

namespace lumora::reports {

// The query window of a declaration: its caption, statement, panel, period, sums, masks,
// drill-down and charts come from the declaration; everything else is the query base's.
class TfrmDeclaredQuery : public TfrmRootQryChart {
    Q_OBJECT
public:
    TfrmDeclaredQuery(const forms::FormContext& context, const QueryDeclaration& declaration, QWidget* parent = nullptr);

    const QueryDeclaration& declaration() const { return m_declaration; }
    QLineEdit* dtBeginDate = nullptr;
    QLineEdit* dtEndDate = nullptr;

    void ViewDetail(int viewFormType) override;

protected:
    void IniForm() override;
    void dtsReportAfterOpen() override;

private:
    void drillToDocument();
    void drillToQuery();
    QLineEdit* addEdit(const QString& name, const QString& hint, const QString& caption, int tag, int lookupKind);

    const QueryDeclaration m_declaration;
};

} // namespace lumora::reports

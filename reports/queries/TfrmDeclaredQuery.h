#pragma once

#include <QHash>
#include <QVariant>

#include "reports/base/TfrmRootQryChart.h"
#include "reports/queries/QueryDeclaration.h"

class QDateEdit;

namespace lumora::reports {

// The query window of a declaration: its caption, statement, query mode, panel, period, sums,
// masks, after-open steps, drill-down and charts come from the declaration; everything else is
// the query base's.
class TfrmDeclaredQuery : public TfrmRootQryChart {
    Q_OBJECT
public:
    TfrmDeclaredQuery(const forms::FormContext& context, const QueryDeclaration& declaration, QWidget* parent = nullptr);

    const QueryDeclaration& declaration() const { return m_declaration; }
    QDateEdit* dtBeginDate = nullptr;
    QDateEdit* dtEndDate = nullptr;

    // Params mode: the statement runs unchanged, its named parameters bound from the panel.
    bool QueryData() override;
    void suiBtQueryClick() override;
    void ViewDetail(int viewFormType) override;
    // The values of the declared parameters as the panel holds them now; a number parameter whose
    // edit holds no number throws metadata::ConditionError naming the edit's caption.
    QHash<QString, QVariant> ParameterValues() const;

protected:
    void IniForm() override;
    void dtsReportAfterOpen() override;

private:
    bool datesReadable();
    QString captionOf(const QString& controlName) const;
    void drillToDocument(const QString& className, const QString& number);
    void drillToQuery();
    QWidget* addControl(const QueryPanelControl& control);
    QueryPanelControl dateEdit(const QString& name, const QString& caption, int tag) const;
    static bool isDateEdit(const QString& name);

    const QueryDeclaration m_declaration;
};

} // namespace lumora::reports

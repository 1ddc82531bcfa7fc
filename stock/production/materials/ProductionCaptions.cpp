/*
 * Turns the department and person edits of an already built document window into those of a
 * production document by changing their labels and lookup tag.
 */
#include "stock/production/materials/ProductionCaptions.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "stock/common/TfrmStockDocument.h"

namespace lumora::stock::production {

void RecaptionProductionEdits(TfrmStockDocument& window, const QString& employeeCaption)
{
    window.headerFields.labelOf(window.suidbDepartment)->setText(QStringLiteral("部门车间"));
    window.headerFields.labelOf(window.suidbCounterMan)->setText(employeeCaption);
    window.suidbCounterMan->setProperty("Tag", int(documents::LookupTag::Employee));
    // The button carries a Tag of its own, so it has to change together with its edit.
    if (auto* button = window.findChild<QToolButton*>(window.suidbCounterMan->objectName() + QStringLiteral("Button")))
        button->setProperty("Tag", int(documents::LookupTag::Employee));
}

} // namespace lumora::stock::production

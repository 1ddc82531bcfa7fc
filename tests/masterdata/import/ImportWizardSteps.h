/*
 * Helpers for tests that work the import wizard through its own controls and handlers, up to the
 * field page and its message memo. The ASSERT macros in OpenWorkbookSheet leave only that helper,
 * so a caller that must not go on after a failed step has to ask HasFatalFailure itself.
 */
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "masterdata/import/ImportBaseInfo.h"

namespace lumora::test {

inline QString ImportFixture(const char* name)
{
    return QDir(QStringLiteral(LUMORA_IMPORT_FIXTURES)).filePath(QString::fromLatin1(name));
}

// The operator's way through the wizard to the field page of a workbook's sheet, with the
// destination chosen by its key text.
inline void OpenWorkbookSheet(masterdata::TfrmImportBaseInfo& wizard, const QString& path, const QString& sheet,
                              const QString& destination)
{
    using masterdata::TfrmImportBaseInfo;
    ASSERT_EQ(wizard.currentPage(), TfrmImportBaseInfo::PageSource);
    wizard.rbExcel->setChecked(true);
    // One handler serves both steps: called here it leads to the workbook page, called again with
    // a path set it leads to the field page.
    wizard.suibtSourceNextClick();
    ASSERT_EQ(wizard.currentPage(), TfrmImportBaseInfo::PageExcel);
    wizard.edtExcelPath->setText(path);
    wizard.suibtSourceNextClick();
    ASSERT_EQ(wizard.currentPage(), TfrmImportBaseInfo::PageFields);
    // findData and findText return -1 when nothing matches, hence the checks for at least 0.
    const int target = wizard.cmAimbable->findData(destination);
    ASSERT_GE(target, 0);
    wizard.cmAimbable->setCurrentIndex(target);
    wizard.cmAimbableChange();
    const int table = wizard.cmbOrignTable->findText(sheet);
    ASSERT_GE(table, 0) << sheet.toStdString();
    wizard.cmbOrignTable->setCurrentIndex(table);
    wizard.cmbOrignTableChange();
    QApplication::processEvents();
}

inline QStringList MemoLines(const masterdata::TfrmImportBaseInfo& wizard)
{
    return wizard.memMSG->toPlainText().split(QLatin1Char('\n'));
}

} // namespace lumora::test

/*
 * Adds goods to the lines of a bill of materials held in a dataset, and reads those lines back as
 * components. A pick is looked up in JBGoods, then tested against the product itself, the stored
 * bills and the lines already present, before a line is written. Refusals carry a translated
 * message and leave the lines unchanged. The lines are posted to the dataset; saving them to the
 * database is left to the caller.
 */
#include "masterdata/goods/BomLineEditor.h"

#include <QSqlQuery>

#include <utility>

#include "framework/translation/Translate.h"
#include "platform/dataset/DataSet.h"
#include "platform/db/Connection.h"

namespace lumora::masterdata {

namespace {

// A goods name in brackets: 【…】, or […] on an English screen.
QString bracketed(const QString& text)
{
    return Translate("【") + text + Translate("】");
}

} // namespace

BomLineEditor::BomLineEditor(data::DataSet& lines, Options options)
    : m_lines(lines)
    , m_options(std::move(options))
{
}

bool BomLineEditor::onLine(const QString& goodsNo) const
{
    // The column index is looked up once, and reading by row number leaves the current line where
    // it is.
    const int column = m_lines.fieldIndex(QStringLiteral("CGoodsNo"));
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        if (m_lines.valueAt(row, column).toString() == goodsNo)
            return true;
    }
    return false;
}

BomLinePick BomLineEditor::add(db::Connection& connection, const QString& product, const QString& goodsNo)
{
    if (!m_lines.isActive())
        return {};
    QSqlQuery goods = connection.exec(QStringLiteral("SELECT GoodsNo, GoodsCode, GoodsName, Model, BaseUnit FROM JBGoods WHERE GoodsNo=?"),
                                      {goodsNo});
    if (!goods.next())
        return {};
    const QString name = goods.value(2).toString();
    // The cycle check would refuse this case too, since its walk starts at the picked goods;
    // testing it first gives the more exact message. An empty product key skips both checks.
    if (!product.isEmpty() && goodsNo == product)
        return {false, JoinPhrases({bracketed(name), Translate("不能作为自身的组成商品")})};
    // The bills are read from the database at each pick. If the stored bill of B contains A,
    // adding B to A is refused: the walk goes from B to its component A, which is the product.
    if (!product.isEmpty() && BillOfMaterials::Read(connection).closesCycle(product, {goodsNo}))
        return {false, Translate(BomCycleMessage())};
    if (onLine(goodsNo))
        return {false, JoinPhrases({bracketed(name), Translate("已存在")}) + m_options.duplicateEnd};

    // A current line without goods is filled instead of adding another, so blank lines do not pile
    // up.
    const bool currentBlank = !m_lines.isEmpty() && m_lines.recNo() >= 0 && m_lines.value(QStringLiteral("CGoodsNo")).toString().isEmpty();
    if (!currentBlank)
        m_lines.append();
    else if (m_lines.state() == data::DataSetState::Browse)
        m_lines.edit();
    m_lines.setValue(QStringLiteral("CGoodsNo"), goods.value(0));
    m_lines.setValue(QStringLiteral("GoodsCode"), goods.value(1));
    m_lines.setValue(QStringLiteral("GoodsName"), name);
    m_lines.setValue(QStringLiteral("Model"), goods.value(3));
    m_lines.setValue(QStringLiteral("BaseUnit"), goods.value(4));
    // A new line starts with one unit and the loss rate from the options.
    m_lines.setValue(QStringLiteral("Quantity"), 1.0);
    m_lines.setValue(QStringLiteral("LoseRate"), m_options.newLoseRate);
    m_lines.post();
    return {true, QString()};
}

QList<BomComponent> BomLineEditor::components() const
{
    QList<BomComponent> components;
    if (!m_lines.isActive())
        return components;
    const int component = m_lines.fieldIndex(QStringLiteral("CGoodsNo"));
    const int quantity = m_lines.fieldIndex(QStringLiteral("Quantity"));
    const int loseRate = m_lines.fieldIndex(QStringLiteral("LoseRate"));
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        const QString goodsNo = m_lines.valueAt(row, component).toString();
        // Blank lines, where no goods has been picked yet, are not components and are left out.
        if (!goodsNo.isEmpty())
            components.append({goodsNo, m_lines.valueAt(row, quantity).toDouble(), m_lines.valueAt(row, loseRate).toDouble()});
    }
    return components;
}

} // namespace lumora::masterdata

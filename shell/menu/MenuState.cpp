/*
 * Keeps a visibility flag and a shown caption for each table entry, both keyed by lower-case name,
 * and reports changes through visibilityChanged. BuildMenuTree walks the table recursively; it
 * copies visible entries into nodes and changes the same flags on the way, so building a tree can
 * emit signals. The table is held by reference and must outlive the object.
 */
#include "shell/menu/MenuState.h"

#include <QRegularExpression>

#include "framework/translation/Translate.h"

namespace lumora::shell {

MenuState::MenuState(const MenuTable& table, QObject* parent) : QObject(parent), m_table(table)
{
    for (const MenuItemDef& def : m_table.items()) {
        m_visible.insert(def.name.toLower(), !def.hidden);
        m_captions.insert(def.name.toLower(), def.rule == OpenRule::Separator ? def.caption : Translate(def.caption));
    }
}

bool MenuState::isVisible(const QString& name) const
{
    return m_visible.value(name.toLower(), false);
}

void MenuState::setVisible(const QString& name, bool visible)
{
    const MenuItemDef* def = m_table.find(name);
    if (!def)
        return;
    // The constructor entered every table name, so this lookup succeeds once find() has. Unchanged
    // values return early, so listeners hear only real changes.
    auto it = m_visible.find(def->name.toLower());
    if (it.value() == visible)
        return;
    it.value() = visible;
    Q_EMIT visibilityChanged(def->name, visible);
}

QString MenuState::caption(const QString& name) const
{
    return m_captions.value(name.toLower());
}

void MenuState::VersionPrc(bool posFlag, bool useOA)
{
    setVisible(QStringLiteral("NFZOA"), useOA);
    for (const QString& retailMenu : {QStringLiteral("NQT"), QStringLiteral("NReportQT")}) {
        setVisible(retailMenu, posFlag);
        // With PosFlag on, an item returns to its table setting, so one marked hidden stays
        // hidden; with it off, all the direct children go.
        for (const QString& item : m_table.children(retailMenu))
            setVisible(item, posFlag && !m_table.find(item)->hidden);
    }
}

QString PlainCaption(const QString& caption)
{
    // "资料管理(&A)" reads "资料管理" in a tree; "&&" stands for one "&", a lone "&" marks a key.
    static const QRegularExpression trailingKey(QStringLiteral("\\s*\\(&[^&()]\\)\\s*$"));
    QString text = caption;
    text.remove(trailingKey);
    QString plain;
    plain.reserve(text.size());
    // The mark is skipped and the character after it copied: "&File" gives "File", "R&&D" gives
    // "R&D", and a lone "&" at the end stays.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

bool MenuState::BuildMenuTree(const QString& menuName, std::vector<MenuTreeNode>& nodes)
{
    const QStringList subItems = menuName.isEmpty() ? m_table.topMenus() : m_table.children(menuName);
    return buildLevel(subItems, &nodes);
}

bool MenuState::buildLevel(const QStringList& subItems, std::vector<MenuTreeNode>* nodes)
{
    bool hasCommand = false;
    for (const QString& name : subItems) {
        const MenuItemDef& def = *m_table.find(name);
        const QStringList grandChildren = m_table.children(name);
        const bool hasSubItems = !grandChildren.isEmpty();
        const QString shownCaption = caption(name);

        MenuTreeNode* node = nullptr;
        if (nodes && !shownCaption.isEmpty() && shownCaption != QLatin1String("-") && isVisible(name)) {
            nodes->push_back(MenuTreeNode{def.name, PlainCaption(shownCaption), {}, hasSubItems});
            // The pointer holds during the recursion because deeper levels add only to
            // node->children, not to this vector.
            node = &nodes->back();
        }
        if (hasSubItems) {
            // Sub-items of an entry that got no node are still examined (and tidied) but add no nodes.
            if (buildLevel(grandChildren, node ? &node->children : nullptr)) {
                hasCommand = true;
            } else {
                // A submenu without any command is hidden, and so is its node.
                setVisible(name, false);
                if (node)
                    nodes->pop_back();
            }
        } else if (def.rule == OpenRule::Separator || def.caption == QLatin1String("-")) {
            setVisible(name, false);
        } else {
            // Hidden commands count too, so hiding single items does not by itself remove their
            // submenu.
            hasCommand = true;
        }
    }
    return hasCommand;
}

} // namespace lumora::shell

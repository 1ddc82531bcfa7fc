#pragma once

#include "shell/menu/MenuTable.h"

#include <QHash>
#include <QObject>

#include <vector>

namespace lumora::shell {

// A node of a command tree mirrored from the menu.
// A menu caption as plain text, without its keyboard-accelerator marks.
QString PlainCaption(const QString& caption);

struct MenuTreeNode {
    QString menuName; // the menu item the node stands for
    QString caption;
    std::vector<MenuTreeNode> children;
    bool hasSubItems = false;
};

// The live state of the main window's menu: which entries are visible and the captions shown.
// The main window mirrors it into its menu bar; the navigation pane and the tiles read it.
class MenuState : public QObject {
    Q_OBJECT
public:
    // Captions are shown through Translate; entries marked hidden start invisible.
    explicit MenuState(const MenuTable& table, QObject* parent = nullptr);

    const MenuTable& table() const { return m_table; }

    bool contains(const QString& name) const { return m_table.find(name) != nullptr; }
    // An entry's own visibility (the menu shows it only when its parents are visible too).
    bool isVisible(const QString& name) const;
    void setVisible(const QString& name, bool visible);
    // The caption as shown (translated in an English session); empty for an unknown name.
    QString caption(const QString& name) const;

    // The visibility rules that follow the account set: the messaging submenu with USeOA, the
    // retail menu and the retail reports (with their items) with PosFlag; everything else as the
    // table says.
    void VersionPrc(bool posFlag, bool useOA);

    // Mirrors the entries under a menu (empty name: the whole bar) into tree nodes, and tidies the
    // menu as it goes: separators are hidden, and a submenu without any command is hidden.
    // Returns true when the menu holds at least one command.
    bool BuildMenuTree(const QString& menuName, std::vector<MenuTreeNode>& nodes);

Q_SIGNALS:
    void visibilityChanged(const QString& name, bool visible);

private:
    bool buildLevel(const QStringList& subItems, std::vector<MenuTreeNode>* nodes);

    const MenuTable& m_table;
    QHash<QString, bool> m_visible; // by lower-case name
    QHash<QString, QString> m_captions;
};

} // namespace lumora::shell

/*
 * Turns tab-separated text into the list of menu entries and answers lookups by name and by
 * parent. parse checks each line as it reads it and throws at the first fault, so a finished table
 * has unique names, and each parent stands before its children. Code that walks the menu relies on
 * this: the hierarchy can hold no cycle, and find() succeeds for a name the table itself returned.
 * mainMenu parses the built-in resource once.
 */
#include "shell/menu/MenuTable.h"

#include <QFile>
#include <QHash>

#include <stdexcept>

// Resources of a static library are registered by hand before first use.
static void initMenuResource()
{
    // Q_INIT_RESOURCE may not be used inside a namespace, so this function stands outside.
    Q_INIT_RESOURCE(menu);
}

namespace lumora::shell {

namespace {

OpenRule parseRule(const QString& text, int lineNo)
{
    static const QHash<QString, OpenRule> rules = {
        {QStringLiteral("menu"), OpenRule::Menu},         {QStringLiteral("submenu"), OpenRule::Submenu},
        {QStringLiteral("separator"), OpenRule::Separator}, {QStringLiteral("single"), OpenRule::Single},
        {QStringLiteral("new"), OpenRule::NewEachTime},   {QStringLiteral("modal"), OpenRule::Modal},
        {QStringLiteral("action"), OpenRule::Action},
    };
    // Rule words are matched exactly, case included; the caller has trimmed them.
    const auto it = rules.constFind(text);
    if (it == rules.constEnd())
        throw std::runtime_error(QStringLiteral("menu table line %1: unknown rule \"%2\"").arg(lineNo).arg(text).toStdString());
    return it.value();
}

} // namespace

MenuTable MenuTable::parse(const QString& text)
{
    MenuTable table;
    // Lower-case name to index in m_items; an index stays valid when the vector grows, a pointer
    // would not.
    QHash<QString, int> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Counts blank and comment lines too, so the number matches the line shown in an editor.
        const int lineNo = i + 1;
        const QStringList cols = line.split(QLatin1Char('\t'));
        if (cols.size() < 4)
            throw std::runtime_error(QStringLiteral("menu table line %1: too few columns").arg(lineNo).toStdString());
        MenuItemDef def;
        def.name = cols[0].trimmed();
        def.parent = cols[1].trimmed();
        def.caption = cols[2];
        def.rule = parseRule(cols[3].trimmed(), lineNo);
        // Target and flags may be left out: value() gives an empty string for a missing column.
        def.target = cols.value(4).trimmed();
        // Flags are split at blanks, so none may contain one. "page=3" gives page 3; a value that
        // is not a number gives 0.
        for (const QString& flag : cols.value(5).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (flag == QLatin1String("hidden"))
                def.hidden = true;
            else if (flag.startsWith(QLatin1String("page=")))
                def.page = flag.mid(5).toInt();
            else if (flag == QLatin1String("owner=application"))
                def.applicationOwner = true;
            else if (flag.startsWith(QLatin1String("shortcut=")))
                def.shortcut = flag.mid(9);
            else
                throw std::runtime_error(
                    QStringLiteral("menu table line %1: unknown flag \"%2\"").arg(lineNo).arg(flag).toStdString());
        }
        const QString key = def.name.toLower();
        if (def.name.isEmpty() || seen.contains(key))
            throw std::runtime_error(
                QStringLiteral("menu table line %1: empty or repeated name \"%2\"").arg(lineNo).arg(def.name).toStdString());
        if ((def.rule == OpenRule::Menu) != def.parent.isEmpty())
            throw std::runtime_error(
                QStringLiteral("menu table line %1: only the menus of the bar have no parent").arg(lineNo).toStdString());
        if (!def.parent.isEmpty()) {
            const auto parent = seen.constFind(def.parent.toLower());
            // A parent not seen yet is treated as Single, which the next test rejects along with
            // parents that cannot hold entries.
            const OpenRule parentRule =
                parent == seen.constEnd() ? OpenRule::Single : table.m_items[static_cast<size_t>(*parent)].rule;
            if (parentRule != OpenRule::Menu && parentRule != OpenRule::Submenu)
                throw std::runtime_error(QStringLiteral("menu table line %1: parent \"%2\" is not an earlier menu")
                                             .arg(lineNo)
                                             .arg(def.parent)
                                             .toStdString());
        }
        if ((def.opensWindow() || def.rule == OpenRule::Action) && def.target.isEmpty())
            throw std::runtime_error(QStringLiteral("menu table line %1: no target").arg(lineNo).toStdString());
        // Entered only after the parent check, so an entry cannot name itself as its parent.
        seen.insert(key, static_cast<int>(table.m_items.size()));
        table.m_items.push_back(std::move(def));
    }
    return table;
}

const MenuTable& MenuTable::mainMenu()
{
    // Built on the first call; if the lambda throws, the static stays uninitialised and the next
    // call tries again.
    static const MenuTable table = [] {
        initMenuResource();
        QFile file(QStringLiteral(":/menu/MainMenu.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the menu table is missing from the program");
        return parse(QString::fromUtf8(file.readAll()));
    }();
    return table;
}

// The pointer leads into m_items, so it must not be used after the table is gone.
const MenuItemDef* MenuTable::find(const QString& name) const
{
    for (const MenuItemDef& def : m_items)
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return &def;
    return nullptr;
}

QStringList MenuTable::topMenus() const
{
    QStringList names;
    for (const MenuItemDef& def : m_items)
        if (def.rule == OpenRule::Menu)
            names << def.name;
    return names;
}

QStringList MenuTable::children(const QString& name) const
{
    QStringList names;
    for (const MenuItemDef& def : m_items)
        if (def.parent.compare(name, Qt::CaseInsensitive) == 0)
            names << def.name;
    return names;
}

} // namespace lumora::shell

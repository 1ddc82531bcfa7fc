/*
 * Builds the navigation pane: a banner with links, a bar of menu groups with one tree each, and a
 * stack of tile frames. The constructor creates the widgets from groupRows, and the first show
 * fills in what depends on the menu and the settings. activateGroup is the central step: it
 * switches the frame and rebuilds the group's tree from the host's MenuState, while m_activeGroup
 * keeps its own signals from calling it again. Chosen commands go back to the host by menu name.
 * Colours live both in the configuration file and in members, which colorEntry updates together.
 */
#include "shell/navigation/GuidForm.h"

#include "framework/messagebox/MessageBox.h"
#include "framework/translation/ControlTranslator.h"
#include "framework/translation/SessionLanguage.h"
#include "framework/translation/Translate.h"
#include "platform/ini/IniFile.h"
#include "shell/menu/MainMenuHost.h"
#include "shell/menu/ShellLauncher.h"
#include "shell/navigation/ImageEx.h"
#include "shell/tiles/ColorCodec.h"
#include "shell/tiles/TileFrame.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumora::shell {

namespace {

// Only nodes made from menu entries carry this value; the root has none, which is how runTreeNode
// tells it apart.
constexpr int menuNameRole = Qt::UserRole + 1; // the node's TMenuNodeData: its menu item's name
constexpr int navBarWidth = 177;
// Also the minimum width of the bar, so the strip of group buttons keeps its room.
constexpr int collapsedWidth = 34;

// One line per group: frame is the object name of its page and frameClass the key into the tile
// table; page1 and page2 are joined as "page1-page2" above the page. An empty menu means the whole
// menu bar, as for bgSysMsg; an empty frame means the group has no page and activateGroup ignores
// it, as for bgWL.
struct GroupRow {
    const char* name;
    const char* caption;
    const char* frame;
    const char* frameClass;
    const char* menu;
    const char* page1;
    const char* page2;
};

// The groups of the navigation bar in their fixed order (the order numbers the group pictures).
constexpr GroupRow groupRows[] = {
    {"bgSysMsg", "我的工作台", "frmframsysmsg1", "TfrmFramSysMsg", "", "我的工作台", "工作备忘录"},
    {"bgJB", "资料管理", "frmFramBaseInfo1", "TfrmFramBaseInfo", "NJB", "基本资料", "图形导航"},
    {"bgQT", "前台管理", "frmFramPOSInfo1", "TfrmFramPOSInfo", "NQT", "前台管理", "图形导航"},
    {"bgCK", "采购管理", "frmFramJH1", "TfrmFramJH", "NJH", "采购管理", "图形导航"},
    {"bgXS", "销售管理", "frmFramXS1", "TfrmFramXS", "NXS", "销售管理", "图形导航"},
    {"bgKC", "仓库管理", "frmFramCK1", "TfrmFramCK", "NCK", "仓库管理", "图形导航"},
    {"bgKH", "客户关系管理", "frmFramKH1", "TfrmFramKH", "NKH", "客户管理", "图形导航"},
    {"bgCW", "财务管理", "frmFramCW1", "TfrmFramCW", "NCW", "财务管理", "图形导航"},
    {"bgBB", "报表中心", "frmFramReport1", "TfrmFramReport", "NReport", "报表中心", "图形导航"},
    {"bgWL", "网络营销", "", "", "", "", ""},
    {"bgYD", "移动互联网办公", "frmframyd1", "TfrmframYD", "NMobile", "移动互联网办公", "图形导航"},
    {"bgXT", "系统管理", "frmFramXT1", "TfrmFramXT", "NXT", "系统管理", "图形导航"},
    {"bgFZ", "辅助工具", "frmframFZGJ1", "TfrmframFZGJ", "NFZ", "辅助工具", "图形导航"},
};

// Frames embedded without a group of their own: production (reached through the top frame's tile)
// and online marketing.
constexpr struct {
    const char* frame;
    const char* frameClass;
} extraFrames[] = {{"frmFramSC1", "TfrmFramSC"}, {"frmframWL1", "TfrmframWL"}};

QString css(const QColor& color)
{
    return color.name(QColor::HexRgb);
}

} // namespace

const QStringList& TfrmGuidForm::groupNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const GroupRow& row : groupRows)
            list << QString::fromLatin1(row.name);
        return list;
    }();
    return names;
}

// Widgets come first and data later: the menu trees, pictures and stored colours wait for
// FormShow, apart from the tile style, which the frames need on creation. The host in services
// must be set, since FormShow calls it unchecked; the launcher may be null. m_pictures reads the
// folder from m_services because the parameter has been moved from.
TfrmGuidForm::TfrmGuidForm(GuidFormServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_pictures(m_services.pictureFolder)
{
    setObjectName(QStringLiteral("frmGuidForm"));
    setWindowTitle(QStringLiteral("导航窗体"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_tileStyle = TileStyle::read(IniFile(m_services.configIniPath));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildBanner();
    layout->addWidget(suiImagePanel1);

    Splitter2 = new QSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    layout->addWidget(Splitter2, 1);
    buildNavBar();
    Splitter2->addWidget(ZCDHMain);

    MainForm = new QWidget(Splitter2);
    MainForm->setObjectName(QStringLiteral("MainForm"));
    MainForm->setAutoFillBackground(true);
    auto* pageLayout = new QVBoxLayout(MainForm);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    TabSheet1 = new QLabel(MainForm);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet1->setContentsMargins(12, 6, 12, 6);
    QFont captionFont = TabSheet1->font();
    captionFont.setBold(true);
    TabSheet1->setFont(captionFont);
    pageLayout->addWidget(TabSheet1);
    Panel3 = new QStackedWidget(MainForm);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    pageLayout->addWidget(Panel3, 1);
    Splitter2->addWidget(MainForm);
    // Extra width goes to the page at index 1, so the bar keeps its width when the window grows.
    Splitter2->setStretchFactor(1, 1);

    const TileEnvironment environment{m_services.host, &m_pictures, &TileTable::builtIn(), m_tileStyle};
    // A class the tile table does not know gets no frame; frame() then finds nothing for that
    // name. Only this lambda adds to Panel3, and frame() and frontFrame() rely on it when they
    // cast the pages to TTileFrame.
    auto addFrame = [&](const char* name, const char* className) {
        const TileFrameDef* def = TileTable::builtIn().find(QString::fromLatin1(className));
        if (!def)
            return;
        auto* tileFrame = new TTileFrame(*def, environment, Panel3);
        tileFrame->setObjectName(QString::fromLatin1(name));
        Panel3->addWidget(tileFrame);
    };
    for (const GroupRow& row : groupRows)
        if (*row.frame)
            addFrame(row.frame, row.frameClass);
    for (const auto& extra : extraFrames)
        addFrame(extra.frame, extra.frameClass);

    buildColorMenu();
}

// Children made later lie above earlier ones, so the order here is the stacking: picture, then
// logo, then links. The picture and the links get their positions from eventFilter at each resize.
void TfrmGuidForm::buildBanner()
{
    suiImagePanel1 = new QWidget(this);
    suiImagePanel1->setObjectName(QStringLiteral("suiImagePanel1"));
    suiImagePanel1->setFixedHeight(72);
    m_bannerPicture = new QLabel(suiImagePanel1);
    m_bannerPicture->setScaledContents(true);
    imgLogo = new QLabel(suiImagePanel1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(0, 0, 1024, 72);

    for (const char* name : {"imgGS", "imgLT", "imgQQ", "imgHelp", "imgYS"}) {
        auto* link = new TImageEx(suiImagePanel1);
        link->setObjectName(QString::fromLatin1(name));
        link->resize(90, 30);
        link->Stretch = true;
        link->Transparent = true;
        m_links.push_back(link);
    }
    connect(link(QStringLiteral("imgGS")), &TImageEx::clicked, this, [this] { startBrowser(VendorWebSite); });
    connect(link(QStringLiteral("imgLT")), &TImageEx::clicked, this, [this] { startBrowser(VendorForum); });
    connect(link(QStringLiteral("imgQQ")), &TImageEx::clicked, this, [this] { startBrowser(VendorSupportChat); });
    connect(link(QStringLiteral("imgHelp")), &TImageEx::clicked, this,
            [this] { ClickMainMenuItem(QStringLiteral("NHelpDocunment")); });
    // m_pmColor is read at the click, so it does not matter that buildColorMenu runs later.
    connect(link(QStringLiteral("imgYS")), &TImageEx::leftButtonDown, this,
            [this](const QPoint& at) { m_pmColor->popup(at); });

    PopupMenu1 = new QMenu(suiImagePanel1);
    QAction* n118 = PopupMenu1->addAction(QStringLiteral("更换图片"));
    n118->setObjectName(QStringLiteral("N118"));
    connect(n118, &QAction::triggered, this, &TfrmGuidForm::replaceBannerPicture);
    suiImagePanel1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(suiImagePanel1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(suiImagePanel1->mapToGlobal(at)); });
    // The banner is a child widget, so its resizing does not reach this class's own event
    // handlers; the filter catches it.
    suiImagePanel1->installEventFilter(this);
}

// Fills m_groups in the order of groupRows, with a tree for each group, and for the shown ones a
// toolbox page and a button in the narrow strip. Pointers handed out by group() stay valid because
// nothing is added to m_groups afterwards.
void TfrmGuidForm::buildNavBar()
{
    ZCDHMain = new QWidget(Splitter2);
    ZCDHMain->setObjectName(QStringLiteral("ZCDHMain"));
    ZCDHMain->setMinimumWidth(collapsedWidth);
    auto* layout = new QVBoxLayout(ZCDHMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 0, 0);
    m_navHeader = new QLabel(ZCDHMain);
    m_navHeader->setObjectName(QStringLiteral("NavigationPaneHeader"));
    m_navHeader->setContentsMargins(8, 5, 4, 5);
    m_collapseButton = new QToolButton(ZCDHMain);
    m_collapseButton->setObjectName(QStringLiteral("btnCollapse"));
    m_collapseButton->setAutoRaise(true);
    m_collapseButton->setArrowType(Qt::LeftArrow);
    connect(m_collapseButton, &QToolButton::clicked, this, [this] { setNavBarCollapsed(!isNavBarCollapsed()); });
    headerRow->addWidget(m_navHeader, 1);
    headerRow->addWidget(m_collapseButton);
    layout->addLayout(headerRow);

    m_groupBox = new QToolBox(ZCDHMain);
    m_groupBox->setObjectName(QStringLiteral("groups"));
    layout->addWidget(m_groupBox, 1);
    m_collapsedStrip = new QWidget(ZCDHMain);
    auto* stripLayout = new QVBoxLayout(m_collapsedStrip);
    stripLayout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_collapsedStrip, 1);
    m_collapsedStrip->hide();

    int treeNo = 1;
    for (const GroupRow& row : groupRows) {
        Group group;
        group.name = QString::fromLatin1(row.name);
        group.caption = QString::fromUtf8(row.caption);
        group.frame = QString::fromLatin1(row.frame);
        group.menu = QString::fromLatin1(row.menu);
        group.pageCaption = QString::fromUtf8(row.page1);
        group.pageCaption2 = QString::fromUtf8(row.page2);
        group.tree = new QTreeWidget(m_groupBox);
        group.tree->setObjectName(QStringLiteral("suiTreeView%1").arg(treeNo++));
        group.tree->setHeaderHidden(true);
        group.tree->setFrameShape(QFrame::NoFrame);
        // fillTree hangs its nodes under the first top-level item, so each tree needs this root
        // before it is filled.
        auto* root = new QTreeWidgetItem(group.tree, {QStringLiteral("菜单树")});
        root->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
        connect(group.tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { runTreeNode(item); });
        connect(group.tree, &QTreeWidget::itemCollapsed, this,
                [this](QTreeWidgetItem* item) { item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon)); });
        connect(group.tree, &QTreeWidget::itemExpanded, this,
                [this](QTreeWidgetItem* item) { item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon)); });
        // Online marketing has no content: its group stays out of the bar.
        if (group.name != QLatin1String("bgWL")) {
            // The workbench group shows only its picture.
            const QString shownCaption = group.name == QLatin1String("bgSysMsg") ? QString() : group.caption;
            // page records that the group was added and at which position, but hideGroup shifts
            // later pages. bgCK is added at 3, for example, and stands at 2 once bgQT is removed,
            // so the current position must come from indexOf(tree).
            group.page = m_groupBox->addItem(group.tree, shownCaption);
            m_groupBox->setItemToolTip(group.page, group.caption);
            auto* stripButton = new QToolButton(m_collapsedStrip);
            stripButton->setObjectName(group.name + QStringLiteral("Strip"));
            stripButton->setAutoRaise(true);
            stripButton->setToolTip(group.caption);
            stripButton->setIconSize(QSize(24, 24));
            // The lambda keeps the name rather than a pointer to group, which is a local that ends
            // with this pass of the loop.
            const QString name = group.name;
            connect(stripButton, &QToolButton::clicked, this, [this, name] { activateGroup(name); });
            stripLayout->addWidget(stripButton);
        } else {
            group.tree->hide();
        }
        m_groups.push_back(group);
    }
    stripLayout->addStretch(1);
    // Connected after the loop so that adding pages cannot trigger it: activateGroup uses Panel3
    // and TabSheet1, which the constructor creates only after buildNavBar. The test against
    // m_activeGroup ends the echo when activateGroup itself changes the current page.
    connect(m_groupBox, &QToolBox::currentChanged, this, [this](int index) {
        for (const Group& group : m_groups)
            if (group.page >= 0 && m_groupBox->indexOf(group.tree) == index && group.name != m_activeGroup) {
                activateGroup(group.name);
                return;
            }
    });
}

void TfrmGuidForm::buildColorMenu()
{
    m_pmColor = new QMenu(this);
    m_pmColor->setObjectName(QStringLiteral("pmColor"));
    auto entry = [this](QMenu* menu, const char* caption, const char* section, const char* key) {
        QAction* action = menu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(key));
        // Copied into QString before the connect, because the submenu entries below pass c_str()
        // of a temporary string that ends with the call.
        const QString sectionName = QString::fromLatin1(section);
        const QString keyName = QString::fromLatin1(key);
        connect(action, &QAction::triggered, this, [this, sectionName, keyName] { colorEntry(sectionName, keyName); });
    };
    entry(m_pmColor, "小按钮背景色", "TileColor", "BtOne");
    entry(m_pmColor, "小按钮渐变开始颜色", "TileColor", "BtTwo");
    entry(m_pmColor, "小按钮渐变结束颜色", "TileColor", "BtThree");
    m_pmColor->addSeparator();
    entry(m_pmColor, "大按钮背景色", "TileColor", "BtLOne");
    entry(m_pmColor, "大按钮渐变开始颜色", "TileColor", "BtLTwo");
    entry(m_pmColor, "大按钮渐变结束颜色", "TileColor", "BtLThree");
    m_pmColor->addSeparator();
    entry(m_pmColor, "按钮字体颜色", "TileColor", "BtFont");
    QAction* replaceBanner = m_pmColor->addAction(QStringLiteral("广告栏图片替换"));
    replaceBanner->setObjectName(QStringLiteral("MenuItem11"));
    replaceBanner->setVisible(false);
    connect(replaceBanner, &QAction::triggered, this, &TfrmGuidForm::replaceBannerPicture);
    QAction* reloadLinks = m_pmColor->addAction(QStringLiteral("广告栏按钮图替换"));
    reloadLinks->setObjectName(QStringLiteral("N1"));
    connect(reloadLinks, &QAction::triggered, this, &TfrmGuidForm::LoadBannerPictures);
    m_pmColor->addSeparator();
    entry(m_pmColor, "导航窗体背景颜色", "TileColor", "MainForm");
    m_pmColor->addSeparator();
    entry(m_pmColor, "导航图背景色", "TileColor", "DHForm1");
    entry(m_pmColor, "导航图渐变开始颜色", "TileColor", "DHForm2");
    entry(m_pmColor, "导航图渐变结束颜色", "TileColor", "DHForm3");
    m_pmColor->addSeparator();
    QAction* collapse = m_pmColor->addAction(QStringLiteral("左侧导航栏默认最小化"));
    collapse->setObjectName(QStringLiteral("MenuItem19"));
    // Either answer is stored and applied at once: No writes "False" and expands the bar.
    connect(collapse, &QAction::triggered, this, [this] {
        const bool yes = AskYesNo(Translate(QStringLiteral("是否确定默认最小化左侧菜单导航栏？"))) == ui::MessageResultYes;
        IniFile(m_services.configIniPath)
            .writeString(QStringLiteral("ZCDHColor"), QStringLiteral("ZCDHForm"),
                         yes ? QStringLiteral("True") : QStringLiteral("False"));
        setNavBarCollapsed(yes);
    });
    QMenu* navColors = m_pmColor->addMenu(QStringLiteral("左侧导航栏颜色设置"));
    // Each prefix gives two keys, so "TitleColor" leads to "TitleColor1" and "TitleColor2".
    // readSettings and colorEntry spell the same keys, and all three places must agree.
    for (const auto& [caption, prefix] : {std::pair{"Title颜色设置", "TitleColor"}, std::pair{"Button背景颜色设置", "ButtonColor"},
                                          std::pair{"HitButton颜色设置", "HitButtonColor"},
                                          std::pair{"HotButton颜色设置", "HotButtonColor"}}) {
        QMenu* sub = navColors->addMenu(QString::fromUtf8(caption));
        entry(sub, "渐变开始颜色", "ZCDHColor", (std::string(prefix) + "1").c_str());
        entry(sub, "渐变结束颜色", "ZCDHColor", (std::string(prefix) + "2").c_str());
    }
    QAction* combine = m_pmColor->addAction(QStringLiteral("窗体是否默认自动组合？"));
    combine->setObjectName(QStringLiteral("N11"));
    connect(combine, &QAction::triggered, this, [this] {
        const bool yes = AskYesNo(Translate(QStringLiteral("是否确定打开软件默认组合窗体界面？"))) == ui::MessageResultYes;
        IniFile(m_services.configIniPath)
            .writeString(QStringLiteral("MainForm"), QStringLiteral("MainShowFlag"),
                         yes ? QStringLiteral("True") : QStringLiteral("False"));
    });
}

// Qt sends a show event each time the pane reappears, so the flag limits FormShow to the first. It
// is set beforehand so that a show event raised during FormShow does not start it again.
void TfrmGuidForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The steps build on each other: readSettings loads the colours that applyNavColors turns into
// style sheets, and the workbench tree is filled before the visibility checks.
void TfrmGuidForm::FormShow()
{
    Group& workbench = m_groups.front();
    // The workbench has no menu name, so this mirrors the whole bar and tidies it too: a menu
    // without any command is already hidden when NQT and NKH are checked below.
    fillTree(workbench);
    TranslateComponent(this);
    m_activeGroup = workbench.name;
    Panel3->setCurrentWidget(frame(workbench.frame));
    TabSheet1->setText(Translate(workbench.pageCaption) + QStringLiteral("-") + Translate(workbench.pageCaption2));
    m_navHeader->setText(Translate(workbench.caption));
    LoadBannerPictures();
    loadGroupPictures();
    readSettings();
    if (!m_services.host->menuState().isVisible(QStringLiteral("NQT")))
        hideGroup(QStringLiteral("bgQT"));
    if (!m_services.host->menuState().isVisible(QStringLiteral("NKH")))
        hideGroup(QStringLiteral("bgKH"));
    applyNavColors();

    QPixmap logo(1024, 72);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(QRect(16, 12, 48, 48), PictureStore::builtIn(QStringLiteral("logo"), QSize(48, 48)));
    QFont font = painter.font();
    font.setPointSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(76, 0, 940, 72), Qt::AlignVCenter | Qt::AlignLeft, Translate(m_services.productCaption));
    // Painting has to end before the pixmap is handed to the label.
    painter.end();
    imgLogo->setPixmap(logo);
}

bool TfrmGuidForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == suiImagePanel1 && event->type() == QEvent::Resize) {
        m_bannerPicture->setGeometry(suiImagePanel1->rect());
        // The links sit at the banner's top right, left to right in this order.
        int left = suiImagePanel1->width() - 5 * 94 - 8;
        // Five links 90 pixels wide at steps of 94, with 8 pixels kept free: a banner 1024 wide
        // gives left = 1024 - 470 - 8 = 546, and the last link covers 922 to 1012.
        for (const char* name : {"imgGS", "imgQQ", "imgHelp", "imgLT", "imgYS"}) {
            link(QString::fromLatin1(name))->move(left, 38);
            left += 94;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmGuidForm::keyPressEvent(QKeyEvent* event)
{
    // The pane handles no keys of its own.
    event->ignore();
}

// A group can be missing for two reasons: it was not given a page, or hideGroup removed it later,
// which leaves page set. Both are checked.
bool TfrmGuidForm::isGroupShown(const QString& groupName) const
{
    const Group* found = group(groupName);
    return found && found->page >= 0 && m_groupBox->indexOf(found->tree) >= 0;
}

QTreeWidget* TfrmGuidForm::tree(const QString& groupName) const
{
    const Group* found = group(groupName);
    return found ? found->tree : nullptr;
}

TfrmGuidForm::Group* TfrmGuidForm::group(const QString& name)
{
    for (Group& group : m_groups)
        if (group.name == name)
            return &group;
    return nullptr;
}

const TfrmGuidForm::Group* TfrmGuidForm::group(const QString& name) const
{
    return const_cast<TfrmGuidForm*>(this)->group(name);
}

// Reached from the strip buttons and from the toolbox. An unknown group or one without a frame
// leaves everything as it was.
void TfrmGuidForm::activateGroup(const QString& groupName)
{
    Group* found = group(groupName);
    if (!found || found->frame.isEmpty())
        return;
    // Must be set before setCurrentWidget below, whose currentChanged signal would otherwise lead
    // back here.
    m_activeGroup = found->name;
    if (TTileFrame* tileFrame = frame(found->frame))
        Panel3->setCurrentWidget(tileFrame);
    // The tree is rebuilt at each activation so that it follows the menu's present visibility.
    // clear() also deletes the root, which fillTree expects, so a new one is made first.
    found->tree->clear();
    auto* root = new QTreeWidgetItem(found->tree, {Translate(QStringLiteral("菜单树"))});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon));
    fillTree(*found);
    TabSheet1->setText(Translate(found->pageCaption) + QStringLiteral("-") + Translate(found->pageCaption2));
    m_navHeader->setText(Translate(found->caption));
    // A group taken out by hideGroup has no toolbox page to select, hence the indexOf test.
    if (m_groupBox->indexOf(found->tree) >= 0 && m_groupBox->currentWidget() != found->tree)
        m_groupBox->setCurrentWidget(found->tree);
}

// Adds to the existing root without clearing it, so a second call needs a fresh tree.
// BuildMenuTree may change the visibility of menu entries on the way.
void TfrmGuidForm::fillTree(Group& group)
{
    QTreeWidgetItem* root = group.tree->topLevelItem(0);
    std::vector<MenuTreeNode> nodes;
    m_services.host->menuState().BuildMenuTree(group.menu, nodes);
    addNodes(root, nodes);
    root->setExpanded(true);
}

// Recurses once per level. Submenus get the closed folder because new items start collapsed; the
// itemExpanded and itemCollapsed handlers switch it later.
void TfrmGuidForm::addNodes(QTreeWidgetItem* parent, const std::vector<MenuTreeNode>& nodes)
{
    for (const MenuTreeNode& node : nodes) {
        auto* item = new QTreeWidgetItem(parent, {node.caption});
        item->setData(0, menuNameRole, node.menuName);
        item->setIcon(0, style()->standardIcon(node.hasSubItems ? QStyle::SP_DirClosedIcon : QStyle::SP_FileIcon));
        addNodes(item, node.children);
    }
}

// Runs leaves only: a double click on a node with children is left to the tree, which opens or
// closes it. An empty root has no children either and is stopped by its missing menu name.
void TfrmGuidForm::runTreeNode(QTreeWidgetItem* node)
{
    if (!node || node->childCount() > 0)
        return;
    const QString menuName = node->data(0, menuNameRole).toString();
    if (menuName.isEmpty())
        return;
    node->setIcon(0, style()->standardIcon(QStyle::SP_FileIcon));
    ClickMainMenuItem(menuName);
}

void TfrmGuidForm::ClickMainMenuItem(const QString& name)
{
    m_services.host->clickMenuItem(name);
}

// Frame names are compared without regard to case; null when Panel3 has no such frame.
TTileFrame* TfrmGuidForm::frame(const QString& frameName) const
{
    for (int i = 0; i < Panel3->count(); ++i)
        if (Panel3->widget(i)->objectName().compare(frameName, Qt::CaseInsensitive) == 0)
            return static_cast<TTileFrame*>(Panel3->widget(i));
    return nullptr;
}

TTileFrame* TfrmGuidForm::frontFrame() const
{
    return static_cast<TTileFrame*>(Panel3->currentWidget());
}

QString TfrmGuidForm::pageCaption() const
{
    return TabSheet1->text();
}

bool TfrmGuidForm::isNavBarCollapsed() const
{
    // isHidden tells whether the box itself was hidden; isVisible would also be false as long as
    // the pane is not on screen.
    return m_groupBox->isHidden();
}

// Collapsed, the minimum and maximum width are both 34, so the splitter cannot widen the bar;
// expanded, the maximum is lifted. With a splitter 1000 wide the sizes asked for are 34 and 966,
// or 177 and 823.
void TfrmGuidForm::setNavBarCollapsed(bool collapsed)
{
    m_groupBox->setVisible(!collapsed);
    m_navHeader->setVisible(!collapsed);
    m_collapsedStrip->setVisible(collapsed);
    m_collapseButton->setArrowType(collapsed ? Qt::RightArrow : Qt::LeftArrow);
    const int width = collapsed ? collapsedWidth : navBarWidth;
    ZCDHMain->setMaximumWidth(collapsed ? collapsedWidth : QWIDGETSIZE_MAX);
    // The page is given at least 200, because a splitter narrower than the bar would make the
    // difference negative.
    Splitter2->setSizes({width, qMax(200, Splitter2->width() - width)});
}

QColor TfrmGuidForm::pageColor() const
{
    return MainForm->palette().color(QPalette::Window);
}

TImageEx* TfrmGuidForm::link(const QString& name) const
{
    for (TImageEx* link : m_links)
        if (link->objectName() == name)
            return link;
    return nullptr;
}

QPixmap TfrmGuidForm::bannerPicture() const
{
    return m_bannerPicture->pixmap();
}

void TfrmGuidForm::LoadBannerPictures()
{
    // Each picture is loaded on its own: one that is missing leaves the others in place.
    const QString suffix = SessionLanguage() == LanguageEnglish ? QStringLiteral("_en") : QString();
    const std::pair<const char*, const char*> files[] = {
        {"imgGS", "NET"}, {"imgLT", "bbs"}, {"imgQQ", "QQ"}, {"imgHelp", "Help"}, {"imgYS", "Color"}};
    // Names are put together as file, "1" for the hot picture, language suffix: "NET.png" and
    // "NET1.png", or "NET_en.png" and "NET1_en.png" in an English session. MainTop.jpg below has
    // no language form.
    for (const auto& [control, file] : files) {
        TImageEx* target = link(QString::fromLatin1(control));
        const QPixmap normal = m_pictures.load(QString::fromLatin1(file) + suffix + QStringLiteral(".png"));
        if (!normal.isNull())
            target->setPicture(normal);
        const QPixmap hot = m_pictures.load(QString::fromLatin1(file) + QStringLiteral("1") + suffix + QStringLiteral(".png"));
        if (!hot.isNull())
            target->setHotPicture(hot);
    }
    const QPixmap banner = m_pictures.load(QStringLiteral("MainTop.jpg"));
    if (!banner.isNull())
        m_bannerPicture->setPixmap(banner);
}

void TfrmGuidForm::replaceBannerPicture()
{
    const QString chosen = m_services.dialogs->openFileName(this, Translate(QStringLiteral("更换图片")),
                                                            QStringLiteral("*.jpg *.jpeg *.png *.bmp *.gif"));
    if (!chosen.isEmpty()) {
        QDir().mkpath(m_services.pictureFolder);
        const QString target = QDir(m_services.pictureFolder).filePath(QStringLiteral("MainTop.jpg"));
        // QFile::copy does not overwrite, so the earlier picture has to go first.
        QFile::remove(target);
        if (!QFile::copy(chosen, target))
            ShowError(Translate(QStringLiteral("更换图片")), chosen);
    }
    // Runs after a cancelled dialog too. Clearing first means that a picture that cannot be loaded
    // leaves the banner empty instead of showing the old one.
    m_bannerPicture->clear();
    const QPixmap banner = m_pictures.load(QStringLiteral("MainTop.jpg"));
    if (!banner.isNull())
        m_bannerPicture->setPixmap(banner);
}

void TfrmGuidForm::loadGroupPictures()
{
    // The operator's own icons ("Image/Dico", 24 pixels high, in name order) replace the drawn ones.
    std::vector<QPixmap> icons;
    const QDir dico(QDir(m_services.pictureFolder).filePath(QStringLiteral("Dico")));
    if (dico.exists()) {
        for (const QString& file : dico.entryList(QDir::Files, QDir::Name)) {
            const QPixmap icon(dico.filePath(file));
            if (!icon.isNull() && icon.height() == 24)
                icons.push_back(icon);
        }
    }
    // Icons are matched by position in m_groups: with three usable files, the first three groups
    // get them and the rest the drawn pictures. bgWL, though not shown, takes the tenth place; a
    // file of another height takes none.
    for (size_t i = 0; i < m_groups.size(); ++i) {
        const Group& group = m_groups[i];
        const QPixmap picture = i < icons.size() ? icons[i]
                                                 : PictureStore::builtIn(QStringLiteral("groups/") + group.name, QSize(24, 24));
        if (group.page >= 0 && m_groupBox->indexOf(group.tree) >= 0)
            m_groupBox->setItemIcon(m_groupBox->indexOf(group.tree), QIcon(picture));
        if (auto* strip = m_collapsedStrip->findChild<QToolButton*>(group.name + QStringLiteral("Strip")))
            strip->setIcon(QIcon(picture));
    }
}

void TfrmGuidForm::readSettings()
{
    const IniFile ini(m_services.configIniPath);
    QPalette page = MainForm->palette();
    page.setColor(QPalette::Window, ReadColorKey(ini, QStringLiteral("TileColor"), QStringLiteral("MainForm"), Qt::white));
    MainForm->setPalette(page);

    const QString section = QStringLiteral("ZCDHColor");
    // The present colour is passed as the default, so the start values in m_navColors serve for
    // keys that are not set.
    auto read = [&](const char* key, QColor& color) { color = ReadColorKey(ini, section, QLatin1String(key), color); };
    read("TitleColor1", m_navColors.headerBegin);
    read("TitleColor2", m_navColors.headerEnd);
    read("ButtonColor1", m_navColors.buttonBegin);
    read("ButtonColor2", m_navColors.buttonEnd);
    // Key and field names cross here: HotButtonColor colours the selected tab and HitButtonColor
    // the tab under the mouse. colorEntry uses the same assignment.
    read("HotButtonColor1", m_navColors.pressedBegin);
    read("HotButtonColor2", m_navColors.pressedEnd);
    read("HitButtonColor1", m_navColors.hotBegin);
    read("HitButtonColor2", m_navColors.hotEnd);
    // Only the exact text "True" collapses the bar; any other value expands it.
    setNavBarCollapsed(ini.readString(section, QStringLiteral("ZCDHForm")) == QLatin1String("True"));
}

// Must be called after each change to m_navColors, since the style sheets hold the colours as
// text.
void TfrmGuidForm::applyNavColors()
{
    const NavBarColors& c = m_navColors;
    m_navHeader->setStyleSheet(QStringLiteral("QLabel { color: white; font-weight: bold; background: qlineargradient(x1:0, "
                                              "y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); }")
                                   .arg(css(c.headerBegin), css(c.headerEnd)));
    // The selected rule stands after the hover rule so that it wins for a selected tab under the
    // mouse.
    m_groupBox->setStyleSheet(
        QStringLiteral("QToolBox::tab { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2); "
                       "border: 1px solid #B7C7DB; padding: 3px; }"
                       "QToolBox::tab:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %3, stop:1 %4); }"
                       "QToolBox::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %5, stop:1 %6); "
                       "font-weight: bold; }")
            .arg(css(c.buttonBegin), css(c.buttonEnd), css(c.hotBegin), css(c.hotEnd), css(c.pressedBegin),
                 css(c.pressedEnd)));
}

void TfrmGuidForm::hideGroup(const QString& name)
{
    Group* found = group(name);
    if (!found || found->page < 0)
        return;
    const int index = m_groupBox->indexOf(found->tree);
    if (index >= 0)
        m_groupBox->removeItem(index);
    // removeItem does not delete the tree, so it has to be hidden by itself; the group stays in
    // m_groups and tree() still returns it.
    found->tree->hide();
    if (auto* strip = m_collapsedStrip->findChild<QToolButton*>(found->name + QStringLiteral("Strip")))
        strip->hide();
}

void TfrmGuidForm::colorEntry(const QString& section, const QString& key)
{
    IniFile ini(m_services.configIniPath);
    const QColor current = ReadColorKey(ini, section, key, Qt::white);
    const std::optional<QColor> chosen = m_services.dialogs->chooseColour(this, current);
    // A cancelled dialog changes nothing.
    if (!chosen)
        return;
    WriteColorKey(ini, section, key, *chosen);

    // Tested before the section, because the MainForm key also lies in TileColor but colours the
    // page and not the tiles.
    if (key == QLatin1String("MainForm")) {
        QPalette page = MainForm->palette();
        page.setColor(QPalette::Window, *chosen);
        MainForm->setPalette(page);
    } else if (section == QLatin1String("TileColor")) {
        // The whole style is read back after the write; of the frames, only the top one is
        // restyled here.
        m_tileStyle = TileStyle::read(ini);
        if (TTileFrame* top = frame(QStringLiteral("frmframsysmsg1")))
            top->ApplyTileStyle(m_tileStyle);
    } else {
        // The same slot as at the next start of the pane.
        const std::pair<const char*, QColor*> slotColors[] = {
            {"TitleColor1", &m_navColors.headerBegin},     {"TitleColor2", &m_navColors.headerEnd},
            {"ButtonColor1", &m_navColors.buttonBegin},    {"ButtonColor2", &m_navColors.buttonEnd},
            {"HotButtonColor1", &m_navColors.pressedBegin}, {"HotButtonColor2", &m_navColors.pressedEnd},
            {"HitButtonColor1", &m_navColors.hotBegin},    {"HitButtonColor2", &m_navColors.hotEnd},
        };
        for (const auto& [slotKey, color] : slotColors)
            if (key == QLatin1String(slotKey))
                *color = *chosen;
        applyNavColors();
    }
}

// Without a launcher a click on a link does nothing. The addresses contain "://", so
// DesktopShellLauncher opens them as URLs and not as files.
void TfrmGuidForm::startBrowser(const char* address)
{
    if (m_services.launcher)
        m_services.launcher->openDocument(QString::fromLatin1(address));
}

} // namespace lumora::shell

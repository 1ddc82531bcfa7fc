#pragma once

#include "framework/windows/DialogService.h"
#include "shell/menu/MenuState.h"
#include "shell/tiles/PictureStore.h"
#include "shell/tiles/TileStyle.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lumora::shell {

class MainMenuHost;
class ShellLauncher;
class TImageEx;
class TTileFrame;

// The two choosers of the pane: the colour dialog and the picture-file dialog.
struct GuidFormServices {
    MainMenuHost* host = nullptr;
    ShellLauncher* launcher = nullptr;
    windows::DialogService* dialogs = nullptr; // colours and the banner picture
    QString configIniPath;
    QString pictureFolder; // the writable "Image" folder with the operator's pictures
    QString productCaption;
};

// Colours of the navigation bar's four style slots.
struct NavBarColors {
    QColor headerBegin{0x1F, 0x4E, 0x79}, headerEnd{0x2F, 0x6F, 0xA6};   // NavigationPaneHeader
    QColor buttonBegin{0xF4, 0xF7, 0xFB}, buttonEnd{0xDC, 0xE6, 0xF2};   // Background
    QColor pressedBegin{0xFD, 0xE3, 0xB8}, pressedEnd{0xF8, 0xC9, 0x7E}; // Hint
    QColor hotBegin{0xFF, 0xF2, 0xD6}, hotEnd{0xFD, 0xE3, 0xB8};         // ButtonHotTracked
};

// The navigation pane: a bar of business areas on the left, each with a command tree mirrored
// from the main menu, the tile frame of the chosen area in the middle, and a banner with picture
// links across the top. Every command runs the main-menu item of the same name.
class TfrmGuidForm : public QWidget {
    Q_OBJECT
public:
    explicit TfrmGuidForm(GuidFormServices services, QWidget* parent = nullptr);

    // The groups of the bar, in their fixed order.
    static const QStringList& groupNames();

    // Activates a group as a click on its header does.
    void activateGroup(const QString& groupName);
    QString activeGroup() const { return m_activeGroup; }
    bool isGroupShown(const QString& groupName) const;
    QTreeWidget* tree(const QString& groupName) const;
    // Runs a tree node as a double-click does.
    void runTreeNode(QTreeWidgetItem* node);
    TTileFrame* frame(const QString& frameName) const;
    TTileFrame* frontFrame() const;
    QString pageCaption() const;
    bool isNavBarCollapsed() const;
    void setNavBarCollapsed(bool collapsed);
    QColor pageColor() const;
    const NavBarColors& navBarColors() const { return m_navColors; }
    TImageEx* link(const QString& name) const;
    QMenu* colorMenu() const { return m_pmColor; }
    QPixmap bannerPicture() const;

    // The menu commands of the pane.
    void ClickMainMenuItem(const QString& name);
    void LoadBannerPictures();
    void replaceBannerPicture();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Group {
        QString name;
        QString caption;
        QString frame;       // object name of the tile frame brought to the front
        QString menu;        // main-menu entry the tree shows (empty for the whole menu)
        QString pageCaption; // the two words of the page caption
        QString pageCaption2;
        QTreeWidget* tree = nullptr;
        int page = -1;
    };

    void FormShow();
    void buildBanner();
    void buildNavBar();
    void buildColorMenu();
    void fillTree(Group& group);
    void addNodes(QTreeWidgetItem* parent, const std::vector<MenuTreeNode>& nodes);
    void loadGroupPictures();
    void readSettings();
    void applyNavColors();
    void hideGroup(const QString& name);
    Group* group(const QString& name);
    const Group* group(const QString& name) const;
    void colorEntry(const QString& section, const QString& key);
    void startBrowser(const char* address);

    GuidFormServices m_services;
    PictureStore m_pictures;
    TileStyle m_tileStyle;
    NavBarColors m_navColors;
    std::vector<Group> m_groups;
    QString m_activeGroup;
    bool m_shown = false;

    QWidget* suiImagePanel1 = nullptr;
    QLabel* m_bannerPicture = nullptr;
    QLabel* imgLogo = nullptr;
    std::vector<TImageEx*> m_links;
    QWidget* ZCDHMain = nullptr;
    QLabel* m_navHeader = nullptr;
    QToolBox* m_groupBox = nullptr;
    QWidget* m_collapsedStrip = nullptr;
    QToolButton* m_collapseButton = nullptr;
    QSplitter* Splitter2 = nullptr;
    QWidget* MainForm = nullptr;
    QLabel* TabSheet1 = nullptr;
    QStackedWidget* Panel3 = nullptr;
    QMenu* m_pmColor = nullptr;
    QMenu* PopupMenu1 = nullptr;
};

} // namespace lumora::shell

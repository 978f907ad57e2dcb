#pragma once
// TfrmMain: the main window. Layout by role, the update cycle UpdateAll, the filter tabs with the direct,
// text, date and quick filters, the status bar, the action table and the settings kept in "frmMain".

#include "app/crkTools_drop.h"
#include "base/zbtListDates.h"
#include "importexport/zbtExport.h"
#include "importexport/zbtImport.h"
#include "mainwin/crkMainIntf.h"
#include "mainwin/crkProps.h"
#include "mainwin/frameBMliste.h"
#include "mainwin/zbtTagsFrameIntf.h"
#include "tagsui/frmeTags.h"

#include <QIcon>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QMimeData;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;
class TAppData;
class TfrmApp;

// The kinds of take-over entries a menu gets.
enum TakeOverMenuKind : int { tmkNew = 0, tmkReplace = 1, tmkUseKeyset = 2, tmkNone = 3 };

// Link slots 1 to 5: the browser layer reads the current pages of the configured browsers into them.
class IBrowserLinks
{
public:
    virtual ~IBrowserLinks() = default;
    // readURLsFromBrowsers: slots 1 to 5 (active, currentURL, currentTitle).
    virtual void readURLsFromBrowsers(std::array<TLinkSlot, 7> &slots) = 0;
    // readURLFromBrowser: one slot; false when that browser is not running.
    virtual bool readURLFromBrowser(int slot, TLinkSlot &link) = 0;
};

// Opens an address in a browser; the desktop's default handler unless the browser layer sets one.
class IURLOpener
{
public:
    virtual ~IURLOpener() = default;
    virtual bool openURL(const QString &url) = 0;
};

// The configured browsers for the bookmark menu's open entries and the list's Open command. Without one
// (tests, no browser layer) everything opens in the system's default browser.
struct TBrowserOpenEntry
{
    int tag = 0; // -n: browser n as it opens; n: in a new tab; n + 10: in a new window
    QString caption;
    QIcon icon;
    bool isDefault = false; // the user's default browser and manner
};

class IBrowserOpen
{
public:
    virtual ~IBrowserOpen() = default;
    virtual QList<TBrowserOpenEntry> browserOpenEntries() = 0;
    virtual void openBMsInBrowser(const TIdList &bookmarks, int tag) = 0;
    virtual void openURLsInCrkDefaultBrowser(const TIdList &bookmarks) = 0;
    // An address that is no bookmark (the home page) in the user's default browser; false when no browser
    // took it.
    virtual bool openURLInDefaultBrowser(const QString &url) = 0;
};

// Where the hint after a silent take-over appears (a tray message; later the AccessTriangle's balloon).
class ITakeOverHint
{
public:
    virtual ~ITakeOverHint() = default;
    virtual void showTakeOverSuccessHint(const QString &text) = 0;
};

class TfrmMain final : public QMainWindow, public IBMlistOwner, public ITagsFrameHost, public IBMpropsHost
{
    Q_OBJECT
public:
    // app may be null (tests): Exit then closes the window, help and the splash are left out.
    TfrmMain(TDM &dm, TAppData &appData, TfrmApp *app = nullptr);
    ~TfrmMain() override;

    // ---- components -----------------------------------------------------------------------------
    QWidget *CoolBar1 = nullptr;
    QToolBar *MenuBar1 = nullptr;
    QMenuBar *MainMenu = nullptr;
    QToolBar *TlBar_TakeOver = nullptr;
    QToolButton *TlBttn_TakeOver = nullptr;
    QToolBar *TlBar_DirectButtons = nullptr;
    QToolButton *TlBttn_Undo = nullptr;
    QToolButton *TlBttn_UndoUndo = nullptr;
    QToolButton *TlBttn_SectionTitles = nullptr;
    QToolButton *TlBttn_DirectTags = nullptr;
    QToolButton *TlBttn_HideWindow = nullptr;
    QAction *TlBttn_Trenner1 = nullptr;
    QAction *TlBttn_Trenner2 = nullptr;

    QSplitter *JvSplitter_FilterTagsBMs = nullptr;
    QWidget *Pnl_Keywords = nullptr;
    QTabBar *TabSet_Filter = nullptr;
    QFrame *Pnl_DirektFilterBasis = nullptr;
    QLabel *Lbl_DirektFilter = nullptr;
    QToolButton *Bttn_DirektFilterReset = nullptr;
    QStackedWidget *Pnl_FilterPages = nullptr;
    QWidget *Pnl_TagsMain = nullptr;
    QWidget *Pnl_TagsExtended = nullptr;
    QWidget *Pnl_Properties = nullptr;
    QSplitter *JvBttnSplttr_BMsDirectTags = nullptr;
    QWidget *Pnl_Bookmarks = nullptr;
    TfrmeBMliste *frameBMs = nullptr;
    QWidget *Pnl_DirectTags = nullptr;
    QWidget *Pnl_DirectTagsTop = nullptr;
    QToolButton *SpdBttn_Return = nullptr;
    QToolButton *SpdBttn_Follow = nullptr;
    QCheckBox *ChkBx_FollowModus = nullptr;
    QLabel *HTMLlbl_Tags = nullptr;
    QLabel *HTMLlbl_SelectedCount = nullptr;

    // Properties panel.
    QCheckBox *ChkBx_Tags = nullptr;
    QCheckBox *ChkBx_Beschreibung = nullptr;
    QCheckBox *ChkBx_URL = nullptr;
    QCheckBox *ChkBx_Kommentar = nullptr;
    QLabel *Lbl_Suchtext = nullptr;
    QLineEdit *Edit_Suchtext = nullptr;
    QToolButton *SpdBtn_clearSearchtext = nullptr;
    QCheckBox *ChkBx_WordsOnly = nullptr;
    QCheckBox *ChkBx_SearchByDate = nullptr;
    QComboBox *CmbBx_SearchDatumArt = nullptr;
    QCheckBox *ChkBx_SearchNotIn = nullptr;
    QLabel *Lbl_InThePast = nullptr;
    QSpinBox *SpnEdit_SearchDatumAnzahl = nullptr;
    QComboBox *CmbBx_SearchDatumEinheit = nullptr;
    QLabel *Lbl_GrenzDatum = nullptr;
    std::array<QToolButton *, 3> SpdBtn_Qprops {};

    // The five tags frames.
    ITagsFrame *frameFilterTagsMain = nullptr;
    ITagsFrame *frameFilterTagsAND = nullptr;
    ITagsFrame *frameFilterTagsOR = nullptr;
    ITagsFrame *frameFilterTagsNOT = nullptr;
    ITagsFrame *frameAssignTags = nullptr;

    // ---- actions ----------------------------------------------------------------------------------
    QAction *Actn_NewBM = nullptr;
    QAction *Actn_NewBMwithKS = nullptr;
    QAction *ActnNewKW = nullptr;
    QAction *Actn_ToggleSectionTitles = nullptr;
    QAction *Actn_ToggleAutoHide = nullptr;
    QAction *Actn_SelectAllBMs = nullptr;
    QAction *Actn_ButtonKWRoot = nullptr;
    QAction *Actn_ButtonKWBack = nullptr;
    QAction *Actn_ButtonKWForward = nullptr;
    QAction *Actn_DatenSichern = nullptr;
    QAction *Actn_Preferences = nullptr;
    QAction *Actn_HideMainWindow = nullptr;
    QAction *Actn_Delete = nullptr;
    QAction *Actn_Properties = nullptr;
    QAction *Actn_SetBMsKWsAsFilter = nullptr;
    QAction *Actn_DeleteNotAssignedKWs = nullptr;
    QAction *Actn_TakeOverWithShortcut = nullptr;
    QAction *Actn_Follow = nullptr;
    QAction *Actn_Return = nullptr;
    QAction *Actn_toggleFollowMode = nullptr;
    QAction *Actn_UndoBMsKSs = nullptr;
    QAction *Actn_UndoUndoBMsKSs = nullptr;
    QAction *Actn_DTFviaShortcut = nullptr;
    QAction *Actn_ShortcutCtrlLinks = nullptr;
    QAction *Actn_ShortcutCtrlRechts = nullptr;
    QAction *Actn_RestoreFromRecB = nullptr;
    QAction *Actn_ToggleDirectButtons = nullptr;
    QAction *Actn_ToggleA2Zmenus = nullptr;
    QAction *Actn_ToggleDirectTags = nullptr;
    QAction *Actn_LoadFile = nullptr;
    QAction *Actn_SaveAs = nullptr;
    QAction *Actn_newFile = nullptr;
    QAction *Actn_deleteBM = nullptr;
    QAction *ActnBMProperties = nullptr;
    QAction *ActnKWProperties = nullptr;
    QAction *MnIt_Help = nullptr;

    // ---- state ------------------------------------------------------------------------------------
    int currentFilterTab = 0;
    int previousFilterTab = 0;
    int tagsPanelWidth = 200;
    int tagsExtPanelWidth = 400;
    int tagsTabScrollOffset = 0;
    int propsTabScrollOffset = 0;
    int pendingFilterTab = -1;
    int pendingQuickFilter = -1;
    int filteredBMcount = 0;
    // Completed updates of the list (for measuring how typing is collected).
    int updateCount = 0;
    bool firstShowDone = false;
    bool updatePending = false;
    bool quickFilterBusy = false;
    bool autoFollow = false;
    int directButtonsWidth = 0;
    TIdList lastShownKSs;

    // ---- the update cycle ---------------------------------------------------------------------------
    void UpdateAll(TScrollMode mode, int offset = 0, bool keepSelection = false, TId focusBM = kNoId) override;
    void UpdateVTBMs(TScrollMode mode, int offset, bool keepSelection, TId focusBM);
    // Typed search text waits for its update.
    bool searchUpdatePending() const;

    // ---- import and export (crkMain_importexport.cpp) ---------------------------------------------
    void importFrom(TImportSource type);
    void MnIt_ExportHTMLClick(bool utf8);
    void MnIt_ExportTagsAsTextClick();
    // The rows of the bookmark list as shown: section titles (when shown) and bookmarks, top to bottom.
    QList<TListRow> listRowsAsShown() const;
    void resetGlobalNodes();
    void merkeSelBMs();
    void addBMs2VTBookmarks(TfrmeBMliste *frame, int count);
    void addSecTs2VTBookmarks(TfrmeBMliste *frame);

    // ---- filters ----------------------------------------------------------------------------------
    void handleDirektFilter(bool refresh, bool openEmpty);
    void internalDTFreset(bool refresh);
    QString direktFilterText() const;
    void changeFilterTab(int tab);
    void setPredefdFilterTab();
    void forceTagsTab(bool resetDirectFilter);
    bool getInTabProps() const { return currentFilterTab == 2; }
    bool getInTagsMain() const { return currentFilterTab == 0; }
    bool getInTagsExtended() const { return currentFilterTab == 1; }
    void initChkBxnTextFilter();
    void initChkBxnDateFilter();
    void berechneGrenzDatum();
    void quickFilterClicked(int button);
    void setBMsKWsAsFilter(TId keyset, int addMode) override;
    void SALRfromMenu(TId tag);

    // ---- direct tags, history, follow, undo --------------------------------------------------------
    bool getDirectTagsVisible() const;
    void setDirectTagsVisible(bool on);
    void UpdateDirectTags(bool selectionChanged) override;
    void stepBackForward(int step);
    void setzeReturnPoint();
    void setFollowReturnButtons();
    void setAutoFollowModus();
    void enableUndoRedoActions();
    void undoRedo();

    // ---- status and title -------------------------------------------------------------------------
    void setStatusBarText(int row, bool hovered) override;
    void displaySelectedCount() override;
    void setUeberschrift();
    void Verstecken();

    // ---- commands ----------------------------------------------------------------------------------
    void deleteSelectedBMs() override;
    void deleteNotAssignedKWs();
    void selectAllBMs();
    void setHome();
    void focusLeft();
    void focusRight();
    // The Edit menu's captions and enabled states when it opens; back to usable states when it closes.
    void MnGr_EditClick();
    void editMenuClosed();

    // ---- file commands, properties, help, opening (crkMain_commands.cpp) -----------------------------
    // Actn_DatenSichern; true when the data were written.
    bool saveData();
    QString SaveAsDialog(const QString &title);
    void Actn_SaveAsExecute();
    // Saves (asking whether to go on when that fails) and empties the store; false: the command stops.
    bool CloseCurrentFile();
    void Actn_newFileExecute();
    void Actn_LoadFileExecute();
    void ActnBMPropertiesExecute();
    void Actn_PropertiesExecute();
    void MnIt_HomepageClick();
    void MnIt_WhatsThisClick();
    // The one place an address goes to the desktop's default browser; true when it was handed over.
    bool openURLinSysDefaultBrowser(const QString &url);
    void openURLsInCrkDefaultBrowser(const TIdList &bookmarks);
    // Returns the number of bookmarks opened (each counted as a visit).
    int openURLsInSysDefaultBrowser(const TIdList &bookmarks);
    // Replaces the desktop for opening addresses (the browser layer; tests).
    IURLOpener *urlOpener = nullptr;
    IBrowserOpen *browserOpen = nullptr;
    // Bookmarks were handed to a browser: their visits show, and an auto-hiding window hides.
    void bookmarksOpened();

    // ---- list menus (crkMain_listmenus.cpp) ------------------------------------------------------------
    QMenu *PpMn_Keyset = nullptr;
    QMenu *PopMnBookmark = nullptr;
    void buildPpMnKeyset();
    // Rebuilt on every opening, for the bookmarks selected at that moment.
    void buildPopMnBookmark();
    void buildHeaderMenu(QMenu *menu);
    void headerContextMenu(const QPoint &globalPos);
    // The description (or last shown) column takes the width the others leave.
    void stretchListColumns();
    void saveSettings();
    // The tool buttons chosen in the options.
    void showHideToolButtons();
    // The View menu's toggles from the options (every showing of the window, and the preferences).
    void setMenuTogglesFromOpts();
    // After the preferences: list font and row height, column visibility, A-Z captions, toggles and tool
    // buttons; a visible window updates and runs its show handler.
    void applyPreferences(const QFont &listFont, int nodeHeight);
    // The "frmMain" section of the settings, when the window was shown (the close query writes it to the file).
    void storeSettings();

    // ---- IBMlistOwner -------------------------------------------------------------------------------
    void selectionChangedByUser() override;
    void addKWtoSelBMs(TId tag) override;
    void listScrolled(int offset) override;
    bool listTypedChar(QChar c) override;
    bool listBackspace(bool clear) override;
    bool listEscape() override;
    void openBookmarks(const TIdList &ids) override;
    void listContextMenu(int row, const QPoint &globalPos) override;
    void linksDropped(const QList<TDroppedLink> &links, TId keyset) override;
    bool relativeSectionTitles() const override { return !getInTabProps(); }
    bool recBinView() const override;

    // ---- ITagsFrameHost -----------------------------------------------------------------------------
    void updateAll(TScrollMode scroll) override;
    void assignedKWsDirectChange(TId addTag, TId removeTag, bool replace, const TtagZset &set) override;
    bool a2zBarsVisible() const override;
    bool directButtonsVisible() const override;
    void setHomeEnabled(bool enabled) override;
    void selectFilterTab(int step, bool wrap) override;
    TframeTags *filterFrame(TagsFrameMode mode) const override;
    void deleteTag(TId tag) override;
    QFont hostFont() const override;
    // Tag dialog and the tags frames' menus (crkMain_tags.cpp).
    bool hasSelectedBMs() const override;
    void callKWprops() override;
    void connectTagCommands();
    // The available lists of the frames of the shown tab, refilled.
    void updateActiveFramessAvailTags();

    // ---- taking over (crkMain_takeover.cpp) ---------------------------------------------------------
    // The one properties record every new or edited bookmark travels through.
    TBMpropsData BMpropsData;
    // Link sources by slot number: 1 to 5 browsers, 6 the clipboard (0 unused).
    std::array<TLinkSlot, 7> linkSlots;
    static constexpr int kClipboardSlot = 6;
    IBrowserLinks *browserLinks = nullptr;
    ITakeOverHint *takeOverHint = nullptr;
    QMenu *PpMn_TakeOverButton = nullptr;
    QMenu *PpMn_TakeOver = nullptr;
    QObject *DropComboTarget_TakeOver = nullptr;
    // The properties dialog, created on first use (the application creates it at start-up).
    TfrmBMprops *frmBMprops();
    bool propsDialogVisible() const;

    int PpMn_TakeOverItems(QMenu *popup, QMenu *submenu, int start, TakeOverMenuKind kind);
    void emptyBMfromMenu();
    void emptyBMfromMenuUseCurrentKS();
    void BMfromMenu(QAction *item);
    void BMfromBrowser(int slot);
    void BMfromMenuUseCurrentKS(QAction *item);
    void BMfromMenuReplaceBM(QAction *item);
    void handleDroppedBMohneKS();
    // A drop on the take-over button: the data is read only when no properties dialog is open.
    void takeOverDropped(const QMimeData *mime);
    void setNewBMpropsDataFromBrowserData(int slot);
    bool checkSetURLschonDaInBMpropsData();
    void callBMprops(bool forceDialog, bool silent, bool selectAfterwards);
    void silentTakeOverBM();
    // The properties of the selected bookmark (writePropsDataForSelectedBM, mode pmEdit).
    void editSelectedBM();
    // The take-over and show-main commands of the command protocol.
    void takeOverCommand(const QString &command);
    void showMainCommand(const QString &command);
    // Opens the list's take-over menu for Ctrl+R and Ctrl+Alt+D at the focused row.
    void popupTakeOverMenu(TakeOverMenuKind kind);

    // ---- IBMpropsHost ------------------------------------------------------------------------------------
    bool hasNeighbourBM(int step) override;
    bool jumpToNeighbourBM(int step, TBMpropsData &record) override;
    void setSearchInURL() override;
    TfrmeBMliste *mainList() override { return frameBMs; }
    void showHelp(int context) override;
    QFont listFont() const override { return m_listFont; }
    int listRowHeight() const override { return m_rowHeight; }

    // Hand-over of dropped links to the take-over.
    std::function<void(const QList<TDroppedLink> &links, TId keyset)> onLinksDropped;

Q_SIGNALS:
    // After a silent take-over, with the text of the success hint.
    void takeOverSucceeded(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    void buildPropertiesPanel();
    void buildActions();
    void buildMenus();
    void buildToolBars();
    void loadSettings();
    void firstShowInit();
    void FormShow(bool first);
    void applyFilterPanelWidth();
    // The A-Z bars and the direct-button column after their actions.
    void applyTagsFrameToggles();
    // The widths of the AND, OR and NOT frames on the extended tab.
    void layoutExtendedFrames();
    void searchTextChanged(const QString &text);
    void syncDateState();
    void showWordsOnlyState();
    QAction *makeAction(const QString &name, const QKeySequence &key, void (TfrmMain::*handler)() = nullptr);
    ITagsFrame *makeTagsFrame(QWidget *parent, const QString &name);
    std::array<ITagsFrame *, 3> extendedFrames() const
    {
        return {frameFilterTagsAND, frameFilterTagsOR, frameFilterTagsNOT};
    }
    void focusListIfPossible();
    void clearStoreAndHistory();
    void selectMenuBMs();
    void buildAssocMenu(QMenu *assoc);
    void buildTakeOver();
    // A take-over while the properties dialog is open: that dialog comes to the front and nothing changes.
    bool takeOverBlockedByDialog();

    TDM &m_dm;
    TAppData &m_data;
    TfrmApp *m_app = nullptr;
    QFont m_listFont;
    int m_rowHeight = 18;
    int m_directTagsWidth = 240;
    bool m_directTagsShown = false;
    bool m_firstActivationDone = false;
    bool m_spinUpdating = false;
    TListDateFormats m_dateFormats;
    // The tool bar slots of Undo, Redo, SectionTitles, DirectTags and Hide Window (shown and hidden as a whole).
    std::array<QAction *, 5> m_toolSlots {};
    QPointer<TfrmBMprops> m_props;
    TakeOverMenuKind m_listMenuKind = tmkUseKeyset;
    // The update after typing in the search box; an update for another reason takes the text along.
    QTimer *m_searchUpdate = nullptr;
    bool m_searchKeyTyped = false;
    // The bookmarks and their tags when the bookmark menu was built.
    TIdList m_menuBMs;
    TIdList m_menuTags;
};

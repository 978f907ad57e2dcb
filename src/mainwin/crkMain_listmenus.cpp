// TfrmMain: the bookmark list's pop-up menus (section menu and bookmark menu) and the column header menu.
#include "mainwin/crkMain.h"

#include "app/crkAppData.h"
#include "app/crkTools.h"
#include "app/crkTools_menus.h"
#include "base/zbtOptions.h"
#include "mainwin/zbtCopyText.h"
#include "mainwin/zbtListIcons.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {
// From this many selected rows on, no open entries are built.
constexpr int kManyRows = 100;
// More tags than this: the non-top tags go into "(more ...)".
constexpr int kTagEntries = 10;

// Both the submenu and its action get the name, so either can be found by it.
QMenu *subMenu(QMenu *parent, const QString &name, const QString &caption)
{
    QMenu *m = parent->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
}

QAction *entry(QMenu *menu, const QString &name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

// A shortcut shown beside an entry; it works through the window's own action.
void showShortcut(QAction *a, const QString &keys)
{
    // The widget context keeps this shortcut from firing on its own, so the key reaches the
    // window's action for it.
    a->setShortcut(QKeySequence(keys));
    a->setShortcutContext(Qt::WidgetShortcut);
}
} // namespace

void TfrmMain::listContextMenu(int row, const QPoint &globalPos)
{
    const TBMlistModel *m = frameBMs->model();
    // Section rows open the section menu, remembering the clicked row; other rows need a
    // selection, otherwise no menu opens.
    if (row >= 0 && m->isKeysetRow(row)) {
        frameBMs->clickedSection = row;
        buildPpMnKeyset();
        PpMn_Keyset->popup(globalPos);
        return;
    }
    if (frameBMs->selectedCount() == 0)
        return;
    buildPopMnBookmark();
    PopMnBookmark->popup(globalPos);
}

// ---- the section menu -------------------------------------------------------------------------------------

void TfrmMain::buildPpMnKeyset()
{
    // Created on first use and then rebuilt each time it opens.
    if (!PpMn_Keyset) {
        PpMn_Keyset = new QMenu(this);
        PpMn_Keyset->setObjectName(u"PpMn_Keyset"_s);
    }
    PpMn_Keyset->clear();
    PpMn_Keyset->addAction(frameBMs->Actn_SetKSsAddKWsAsRoot);
    PpMn_Keyset->addAction(frameBMs->Actn_OpenURLsOfCurrentSection);
    PpMn_Keyset->addAction(frameBMs->Actn_NewBM_UseKS);
    // A new bookmark from the section cannot be made in the recycle bin view, where no taken-over
    // entries are added either.
    frameBMs->Actn_NewBM_UseKS->setEnabled(!recBinView());
    addMenuSeparator(PpMn_Keyset, u"PpMn_KeysetSep"_s);
    if (!recBinView()) {
        m_listMenuKind = tmkUseKeyset;
        PpMn_TakeOverItems(PpMn_Keyset, nullptr, int(PpMn_Keyset->actions().size()), tmkUseKeyset);
    }
}

// ---- the bookmark menu -------------------------------------------------------------------------------------

void TfrmMain::buildPopMnBookmark()
{
    if (!PopMnBookmark) {
        PopMnBookmark = new QMenu(this);
        PopMnBookmark->setObjectName(u"PopMnBookmark"_s);
    }
    QMenu *menu = PopMnBookmark;
    const TBusyGuard busy(m_data);
    // Built while the menu is closed: the entries of the last opening go at once.
    menu->setDefaultAction(nullptr);
    menu->clear();
    // Submenus and actions left over from the last build as children of the menu are deleted too,
    // so nothing from that opening remains.
    qDeleteAll(menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly));
    qDeleteAll(menu->findChildren<QAction *>(Qt::FindDirectChildrenOnly));

    const bool topBold = readOptionBool(u"TopKWsBoldInMenus"_s, true);
    TIdList bms, keysets;
    frameBMs->SelectedBMsToArray(bms, keysets);
    const int selected = int(bms.size());
    // Entries act on the bookmarks selected now, even when the selection changes while the menu is open.
    m_menuBMs = bms;
    m_menuTags.clear();
    // m_menuTags collects the tags of the selection's keysets, sorted A–Z; the later sections of
    // the menu read it.
    m_dm.getSortedKWsOfBMsByA2Z(keysets, m_menuTags);
    m_dm.getKSsCommonKWs(keysets);
    const TId recBin = m_dm.recBinIDnoCreate();
    const int focused = frameBMs->focusedRow();
    const bool focusedInBin = focused >= 0 && frameBMs->checkBMnodeInRecBin(focused);

    // 1. Opening.
    QMenu *openIn = menu;
    // With 100 or more selected, the open entries are not built and the submenu is disabled. For
    // example, 150 selected bookmarks show one empty, disabled submenu.
    if (readOptionBool(u"Submenu4Browsers"_s, false) || selected >= kManyRows) {
        openIn = subMenu(menu, u"MnGr_OpenInBrowser"_s, getText(u"mnOpenInBrowser"_s));
        openIn->setEnabled(selected < kManyRows);
    }
    if (selected < kManyRows) {
        if (browserOpen) {
            const QList<TBrowserOpenEntry> browsers = browserOpen->browserOpenEntries();
            for (const TBrowserOpenEntry &b : browsers) {
                QAction *a
                    = entry(openIn, u"MnIt_OpenInBrowser"_s + QString::number(b.tag), escapeMenuCaption(b.caption));
                a->setData(b.tag);
                // Icons are shown only inside the submenu.
                if (openIn != menu)
                    a->setIcon(b.icon);
                connect(a, &QAction::triggered, this,
                    [this, tag = b.tag] { browserOpen->openBMsInBrowser(m_menuBMs, tag); });
                if (b.isDefault)
                    openIn->setDefaultAction(a);
            }
        }
        QAction *sys = entry(openIn, u"MnIt_OpenInDefBrowser"_s, getText(u"mnOpenInDefBrwser"_s));
        sys->setData(0);
        connect(sys, &QAction::triggered, this, [this] { openURLsInSysDefaultBrowser(m_menuBMs); });
        // When OpenInBrowser is 0, the system browser becomes the default entry, replacing any
        // browser's default set above.
        if (readOptionInt(u"OpenInBrowser"_s, 0) == 0)
            openIn->setDefaultAction(sys);
    }
    menu->addSeparator();

    // 2. The tags of the selected bookmarks; choosing one removes it from them.
    const bool binCollected = recBin != kNoId && m_menuTags.contains(recBin);
    if (m_menuTags.isEmpty()) {
        entry(menu, u"MnIt_BMnoKWs"_s, getText(u"mnNoKWs"_s))->setEnabled(false);
    } else {
        auto tagEntry = [&](QMenu *m, TId tag) {
            const TKWarrayData &k = m_dm.KW(tag);
            QAction *a = entry(m, u"MnIt_BMkw"_s + QString::number(tag), escapeMenuCaption(k.title));
            a->setCheckable(true);
            a->setChecked(true);
            a->setData(tag);
            // Unchecking an entry removes that tag from the menu's bookmarks.
            a->setEnabled(tag == recBin ? true : !binCollected);
            if (k.topTag && topBold) {
                QFont f = a->font();
                f.setBold(true);
                a->setFont(f);
            }
            // Not common to all selected bookmarks: shown as partly assigned.
            if (!k.common)
                a->setIcon(partlyAssignedIcon());
            connect(a, &QAction::triggered, this, [this, tag] {
                selectMenuBMs();
                frameBMs->selBMsRemoveKeyword(tag);
            });
            return a;
        };
        if (binCollected)
            tagEntry(menu, recBin);
        QMenu *more = nullptr;
        // Two passes: top tags first, then the rest. With more than 10 tags, the non-top ones go
        // into the more submenu, created at the first of them. For example, 12 tags with 3 top
        // give 3 in the menu and 9 in the submenu.
        for (const bool top : {true, false}) {
            for (TId t : std::as_const(m_menuTags)) {
                if (t == recBin || m_dm.KW(t).topTag != top)
                    continue;
                if (!top && m_menuTags.size() > kTagEntries && !more)
                    more = subMenu(menu, u"MnGr_BMmoreKWs"_s, getText(u"mnMoreKWs"_s));
                tagEntry(top || !more ? menu : more, t);
            }
        }
    }
    QMenu *use = subMenu(menu, u"MnGr_BMuseKWs"_s, getText(u"mnUseBMsKeywords"_s));
    // Enabled only when every selected bookmark lies in one keyset.
    use->setEnabled(frameBMs->checkSelBMsInOneKS() != kNoId);
    connect(
        entry(use, u"MnIt_BMuseKWsAsFilter"_s, getText(u"mnUseBMsKWsAsFilter"_s)), &QAction::triggered, this, [this] {
            // Uses the first bookmark's keyset, and only if that bookmark still exists.
            if (!m_menuBMs.isEmpty() && m_dm.checkBMinBMs(m_menuBMs.first()))
                setBMsKWsAsFilter(m_dm.BM(m_menuBMs.first()).keysetID, 0);
        });
    if (!focusedInBin) {
        QAction *n = entry(use, u"MnIt_BMuseKWs4newBM"_s, getText(u"mnUseBMsKWs4newBM"_s));
        showShortcut(n, u"Ctrl+Alt+N"_s);
        connect(n, &QAction::triggered, this, &TfrmMain::emptyBMfromMenuUseCurrentKS);
    }
    use->addSeparator();
    // Filled on every opening, starting after the entries already there.
    connect(use, &QMenu::aboutToShow, this, [this, use] {
        m_listMenuKind = tmkUseKeyset;
        PpMn_TakeOverItems(nullptr, use, int(use->actions().size()), tmkUseKeyset);
    });
    menu->addSeparator();

    // 3. Adding tags and replacing (main list, outside the recycle bin).
    if (!focusedInBin) {
        if (readOptionBool(u"AssignTagsFromPopup"_s, true)) {
            const TMenuOptions options = menuOptionsFromSettings();
            // Tags common to the selection are passed with negated ids, so common tag 42 becomes
            // -42.
            auto markCommon = [this](TIdList tags) {
                for (TId &t : tags)
                    if (t > 0 && m_dm.KW(t).common)
                        t = -t;
                return tags;
            };
            QMenu *topMenu = subMenu(menu, u"MnGr_BMaddTopKW"_s, getText(u"mnAddTopKW"_s));
            const int tops = AddMenuItemsTags(
                m_dm, markCommon(m_dm.getSortedTopKWsByA2Z(false)), false, false, false, topMenu, nullptr, 0, false);
            topMenu->setEnabled(tops > 0);
            QMenu *recent = subMenu(menu, u"MnGr_BMaddRecentKW"_s, getText(u"mnAddRecentKW"_s));
            const int recents = AddMenuItemsTags(m_dm, markCommon(m_dm.getSortedKWsByAssignDate(20)), false,
                options.topTagsBold, false, recent, nullptr, 0, false);
            recent->setEnabled(recents > 0);
            buildAssocMenu(subMenu(menu, u"MnIt_BMpopupAssocKWs"_s, getText(u"mnAddAssocKW"_s)));
            QMenu *a2z = subMenu(menu, u"MnGr_BMaddAZKW"_s, getText(u"mnAddazKW"_s));
            // 12 or 26 letter groups. Their letters are gathered in all, and the misc submenu is
            // filled from them with the flag set to true.
            const int groups = readOptionBool(u"A2ZButtonBarsCompact"_s, false) ? 12 : 26;
            QString all;
            int any = 0;
            for (int g = 1; g <= groups; ++g) {
                const QString letters = getA2ZLetters(g, groups);
                all += letters;
                QMenu *sub = subMenu(a2z, u"MnGr_BMaddAZ"_s + QString::number(g), shortMenuCaption(letters));
                const int n = AddMenuItemsA2Z(m_dm, letters, false, sub, nullptr, 0, 0, false, true, options);
                sub->setEnabled(n > 0);
                any += n;
            }
            QMenu *misc = subMenu(a2z, u"MnGr_BMaddAZmisc"_s, getText(u"mnShortMisc"_s));
            const int rest = AddMenuItemsA2Z(m_dm, all, true, misc, nullptr, 0, 0, false, true, options);
            misc->setEnabled(rest > 0);
            // The A–Z submenu is enabled when any group or misc has an entry.
            a2z->setEnabled(any + rest > 0);
            menu->addSeparator();
        }
        QMenu *replace = subMenu(menu, u"MnGr_BMreplace"_s, getText(u"mnReplaceWith"_s));
        // Replacing works on one bookmark only.
        replace->setEnabled(selected == 1);
        // The hidden dummy keeps the submenu from being empty until aboutToShow fills it.
        entry(replace, u"MnIt_BMreplaceDummy"_s, u"(dummy)"_s)->setVisible(false);
        connect(replace, &QMenu::aboutToShow, this, [this, replace] {
            m_listMenuKind = tmkReplace;
            PpMn_TakeOverItems(nullptr, replace, 0, tmkReplace);
        });
    }
    menu->addSeparator();

    // 4. Copying, deleting, properties.
    QMenu *copy = subMenu(menu, u"MnGr_BMcopy"_s, getText(u"mnKopieren"_s));
    const std::pair<const char *, const char *> kinds[] = {{"MnIt_CopyURLonly", "mnCopyURLonly"},
        {"MnIt_CopyDescrOnly", "mnCopyDescrOnly"}, {"MnIt_CopyDescrURL", "mnCopyDescrURL"},
        {"MnIt_CopyAll", "mnCopyAll"}, {"MnIt_CopyShortcut", "mnCopyShortcut"}};
    // The loop index is the copy kind, so k is compared against ckURL and ckShortcut.
    for (int k = 0; k < 5; ++k) {
        QAction *a = entry(copy, QString::fromLatin1(kinds[k].first), getText(QString::fromLatin1(kinds[k].second)));
        if (k == ckURL)
            showShortcut(a, u"Ctrl+C"_s);
        if (k == ckShortcut)
            a->setEnabled(selected == 1);
        connect(a, &QAction::triggered, this, [this, k] { frameBMs->CopyBMdata(k, m_menuBMs); });
    }
    // The caption says move to the recycle bin when that option is on and the focused bookmark is
    // not already in it.
    const bool toBin = readOptionBool(u"UseRecycleBin"_s, true) && !focusedInBin;
    QAction *del = entry(menu, u"MnIt_BMdelete"_s, toBin ? getText(u"mnMoveToRecB"_s) : Actn_deleteBM->text());
    showShortcut(del, u"Del"_s);
    // The menu's bookmarks are selected first, because deleting acts on the selection.
    connect(del, &QAction::triggered, this, [this] {
        selectMenuBMs();
        deleteSelectedBMs();
    });
    menu->addSeparator();
    QAction *props = entry(menu, u"MnIt_BMproperties"_s, ActnBMProperties->text());
    showShortcut(props, u"Alt+Return"_s);
    props->setEnabled(selected == 1);
    // Properties also act on the selection, so it is restored first.
    connect(props, &QAction::triggered, this, [this] {
        selectMenuBMs();
        ActnBMPropertiesExecute();
    });
}

// The selection is replaced only when it differs from m_menuBMs.
void TfrmMain::selectMenuBMs()
{
    // The menu's bookmarks are the selection again when it changed while the menu was open.
    if (frameBMs->selectedBMs() == m_menuBMs)
        return;
    frameBMs->selectBMs(m_menuBMs);
}

void TfrmMain::buildAssocMenu(QMenu *assoc)
{
    const TIdList &tags = m_menuTags;
    // Enabled when some tag is associated with all collected tags or, with 2 or more collected,
    // when any single tag has associated tags. In the recycle bin view it is always disabled.
    bool possible = !tags.isEmpty() && !recBinView();
    if (possible) {
        possible = !m_dm.getSortedKWsFullyAssoc(tags, false).isEmpty();
        if (!possible && tags.size() >= 2) {
            for (TId t : tags) {
                TIdList out;
                if (m_dm.getSortedTagsAssocToSingleTag(t, false, out) > 0) {
                    possible = true;
                    break;
                }
            }
        }
    }
    assoc->setEnabled(possible);
    // The dummy's object name doubles as a fill-once flag; it is renamed on the first fill.
    QAction *dummy = entry(assoc, u"MnIt_BMassocKWsDummy"_s, u"(dummy)"_s);
    dummy->setVisible(false);
    dummy->setEnabled(false);
    connect(assoc, &QMenu::aboutToShow, this, [this, assoc, dummy] {
        // Filled once per opening of the bookmark menu.
        if (dummy->objectName() != u"MnIt_BMassocKWsDummy"_s)
            return;
        dummy->setObjectName(u"MnIt_BMassocKWsDummyItemsAngelegt"_s);
        const TIdList &collected = m_menuTags;
        auto markCommon = [this](TIdList list) {
            for (TId &t : list)
                if (t > 0 && m_dm.KW(t).common)
                    t = -t;
            return list;
        };
        const TIdList full = m_dm.getSortedKWsFullyAssoc(collected, false);
        if (AddMenuItemsTags(m_dm, markCommon(full), true, false, false, assoc, nullptr, 0, false) > 0)
            assoc->addSeparator();
        if (collected.size() <= 1)
            return;
        int shown = 0;
        for (TId t : collected) {
            // At most 21 per-tag submenus are built; if more candidates remain, a disabled "too
            // many" entry ends the list.
            if (shown == 21) {
                entry(assoc, u"MnIt_BMassocTooMany"_s, u"... (Too many items)"_s)->setEnabled(false);
                break;
            }
            TIdList out;
            if (m_dm.getSortedTagsAssocToSingleTag(t, false, out) <= 0)
                continue;
            QMenu *sub = subMenu(assoc, u"MnGr_BMassocTo"_s + QString::number(t),
                getText(u"mnAssocTo"_s) + u' ' + escapeMenuCaption(m_dm.KW(t).title));
            sub->setEnabled(AddMenuItemsTags(m_dm, markCommon(out), true, false, false, sub, nullptr, 0, false) > 0);
            ++shown;
        }
    });
}

// ---- the column header's menu ------------------------------------------------------------------------------

void TfrmMain::headerContextMenu(const QPoint &globalPos)
{
    // Built fresh for each opening; exec blocks until it closes, and the menu is destroyed on
    // return.
    QMenu menu(this);
    menu.setObjectName(u"PpMn_Header"_s);
    buildHeaderMenu(&menu);
    menu.exec(globalPos);
}

void TfrmMain::buildHeaderMenu(QMenu *menu)
{
    // The same choices as the preferences' column options; the description column always shows.
    static const char *const options[] = {nullptr, "URLVisible", "KommentarVisible", "AccessDateVisible",
        "VisitCountVisible", "ImportDateVisible", "CreateDateVisible"};
    const TBMlistModel *m = frameBMs->model();
    // Column 0 (description) gets no entry. Columns 1 up to kColumns-1 map by index to option
    // names, and each defaults to visible.
    for (int c = 1; c < TBMlistModel::kColumns; ++c) {
        const QString option = QString::fromLatin1(options[c]);
        QAction *a = entry(menu, u"MnIt_Column"_s + QString::number(c),
            escapeMenuCaption(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
        a->setCheckable(true);
        a->setChecked(readOptionBool(option, true));
        // Toggling stores the option, reapplies column visibility and stretches the description
        // column again.
        connect(a, &QAction::toggled, this, [this, option](bool on) {
            writeOption(option, on);
            frameBMs->setColumnsSichtbar();
            stretchListColumns();
        });
    }
}

void TfrmMain::stretchListColumns()
{
    frameBMs->stretchDescription();
}

// TframeTags: the A-to-Z bar.
#include "tagsui/frmeTags.h"

#include "app/crkTools_menus.h"
#include "base/zbtOptions.h"
#include "tagsui/zbtA2ZButton.h"
#include "tagsui/zbtTagList.h"

#include <QHash>
#include <QMenu>

using namespace Qt::StringLiterals;

// Returns a copy of the group's text with every ';' removed; n below 0 or at or past m_a2zGroups
// gives an empty string. For example, a group text "AB;C" gives the characters "ABC".
QString TframeTags::a2zGroupCharacters(int n) const
{
    if (n < 0 || n >= m_a2zGroups)
        return {};
    return QString(m_a2zGroupText[size_t(n)]).remove(u';');
}

// Takes the text up to the first ';', or the whole text when it holds none. For example, "AB;C" is
// captioned "AB".
QString TframeTags::a2zGroupCaption(int n) const
{
    if (n < 0 || n >= m_a2zGroups)
        return {};
    return m_a2zGroupText[size_t(n)].section(u';', 0, 0);
}

void TframeTags::setA2ZbarVisible()
{
    // The OR and NOT frames never show the bar; every other mode follows the host's setting, so
    // m_host must be set before this runs.
    const bool visible = m_mode != tfmFilterOR && m_mode != tfmFilterNOT && m_host->a2zBarsVisible();
    Pnl_A2Z->setVisible(visible);
}

void TframeTags::setA2ZbuttonsCaptions()
{
    // The compact option picks 12 groups read from the CharacterGroup keys; otherwise 26 groups
    // come from the A2ZMenuCharacter keys. Keys are numbered from 1, and a missing key yields "?".
    // Slots past the group count get empty text, so their buttons get empty captions.
    m_a2zGroups = readOptionBool(u"A2ZButtonBarsCompact"_s, false) ? 12 : 26;
    const QString key = m_a2zGroups == 12 ? u"CharacterGroup"_s : u"A2ZMenuCharacter"_s;
    for (int i = 0; i < kMaxA2ZButtons; ++i)
        m_a2zGroupText[size_t(i)] = i < m_a2zGroups ? readOptionText(key + QString::number(i + 1), u"?"_s) : QString();

    const QFont f = m_host->hostFont();
    Pnl_A2Z->setFont(f);
    const QFontMetrics fm(f);
    // The width starts at that of "TS", so the bar is never narrower than that; it widens to the
    // widest caption and adds 8 pixels. Buttons are the font height plus 6 pixels tall.
    int width = fm.horizontalAdvance(u"TS"_s);
    for (int i = 0; i < m_a2zGroups; ++i)
        width = std::max(width, fm.horizontalAdvance(a2zGroupCaption(i)));
    Pnl_A2Z->setFixedWidth(width + 8);
    m_a2zButtonHeight = fm.height() + 6;
    const Qt::Alignment align = isFilterMode() ? Qt::AlignHCenter : Qt::AlignRight;
    for (int i = 0; i < kMaxA2ZButtons; ++i) {
        SpdBttn_A2Z[size_t(i)]->setText(a2zGroupCaption(i));
        SpdBttn_A2Z[size_t(i)]->setAlignment(align);
    }
    SpdBttn_A2Zrest->setAlignment(align);
    SpdBttn_Sets->setAlignment(align);
    SpdBttn_Sets->setFixedHeight(m_a2zButtonHeight);
    // Captions and button height have changed, so the buttons are placed again.
    organizeA2Zbuttons();
}

void TframeTags::organizeA2Zbuttons()
{
    const int h = m_a2zButtonHeight;
    const int w = Pnl_A2Zbuttons->width();
    // With 26 groups one row stays free for the "..." button; a very short bar shows no letter at all.
    const int visible = m_a2zGroups == 12 ? 12 : std::clamp(Pnl_A2Zbuttons->height() / h - 1, 0, m_a2zGroups);
    for (int i = 0; i < kMaxA2ZButtons; ++i) {
        TA2ZButton *b = SpdBttn_A2Z[size_t(i)];
        b->setGeometry(0, i * h, w, h);
        b->setVisible(i < visible);
    }
    // The "..." button always shows, directly below the last visible letter. m_visibleA2ZButtons
    // later decides which letters its menu covers.
    SpdBttn_A2Zrest->setGeometry(0, visible * h, w, h);
    SpdBttn_A2Zrest->setVisible(true);
    m_visibleA2ZButtons = visible;
}

void TframeTags::checkSetA2ZbuttonsEnabled()
{
    // Everything is disabled first, so the early return leaves the whole bar disabled before
    // initialisation or while the available list is disabled.
    for (TA2ZButton *b : SpdBttn_A2Z)
        b->setEnabled(false);
    SpdBttn_A2Zrest->setEnabled(false);
    if (!m_initialised || !VTavailTags->isEnabled())
        return;
    const bool assigning = m_mode == tfmAssign || m_mode == tfmSelect;
    // availMode is shared by all frames: take this frame's set.
    m_dm.setTagsAvailMode(*m_zset, assigning);
    // Maps each lower-cased character to a bitmask of the groups containing it. A character in
    // groups 0 and 3 maps to binary 1001.
    QHash<char16_t, quint32> groupsOf;
    for (int g = 0; g < m_a2zGroups; ++g)
        for (QChar c : a2zGroupCharacters(g).toLower())
            groupsOf[c.unicode()] |= 1u << g;
    // With 26 groups this is (1<<26)-1; the 32 branch keeps the shift in range. The scan stops as
    // soon as every group is lit.
    const quint32 all = (m_a2zGroups >= 32 ? ~0u : (1u << m_a2zGroups) - 1);
    quint32 on = 0;
    const TId high = m_dm.getHighestAktivKWid();
    for (TId t = 1; t <= high && on != all; ++t) {
        const TKWarrayData &k = m_dm.KW(t);
        // Tags with availMode 0 already stand in this frame's set, so they cannot light a letter.
        if (!k.active || k.availMode == 0)
            continue;
        // Assign and select menus leave the recycle-bin tag out; filter menus count only tags in use.
        if (assigning ? k.recBinTag : k.totalCount <= 0)
            continue;
        const QString &title = k.title;
        // The first non-blank character of the title decides the group. All-blank titles are
        // skipped, and a character in no group adds nothing.
        qsizetype i = 0;
        while (i < title.size() && title.at(i).isSpace())
            ++i;
        if (i == title.size())
            continue;
        on |= groupsOf.value(title.at(i).toLower().unicode(), 0);
    }
    for (int g = 0; g < m_a2zGroups; ++g)
        SpdBttn_A2Z[size_t(g)]->setEnabled(on & (1u << g));
    // The "..." button is enabled whenever the checks above passed, even if no letter is.
    SpdBttn_A2Zrest->setEnabled(true);
}

int TframeTags::menuKind() const
{
    // The filter test comes first, so a filter frame is kind 3 whatever its host.
    if (isFilterMode())
        return 3;
    if (m_mode == tfmSelect)
        return 2;
    return m_hostKind == tfhBMprops ? 1 : 0;
}

TMenuOptions TframeTags::menuOptions() const
{
    TMenuOptions o;
    o.topTagsBold = readOptionBool(u"TopKWSBoldInMenus"_s, true);
    o.lettersInColumns = readOptionBool(u"UseSpaltenInA2ZMenus"_s, false);
    return o;
}

QMenu *TframeTags::buildA2Zmenu(int button)
{
    a2zRanks(); // the by-letter queries walk the store's A-to-Z array
    auto *menu = new QMenu(this);
    // The "..." button (-1) gathers the characters of all visible letter buttons and passes rest
    // as true.
    const bool rest = button < 0;
    QString letters;
    if (rest) {
        for (int g = 0; g < m_visibleA2ZButtons; ++g)
            letters += a2zGroupCharacters(g);
    } else {
        letters = a2zGroupCharacters(button);
    }
    const bool filter = isFilterMode();
    // Filter frames pass 1 and true for the filter flags and false for the last flag; the other
    // frames pass the reverse.
    AddMenuItemsA2Z(m_dm, letters, rest, menu, nullptr, menuKind(), filter ? 1 : 0, filter, !filter, menuOptions());
    return menu;
}

void TframeTags::a2zButtonClicked(int button)
{
    TA2ZButton *b = button < 0 ? SpdBttn_A2Zrest : SpdBttn_A2Z[size_t(button)];
    b->setDown(false);
    QMenu *menu = buildA2Zmenu(button);
    // Each click builds a new menu; WA_DeleteOnClose frees it when it closes. It opens at the
    // button's top-right corner, beside the bar.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(b->mapToGlobal(QPoint(b->width(), 0)));
}

void TframeTags::registerMenuKind()
{
    // The dialogs' frames answer their own menu kinds; the main window registers kinds 0 and 3.
    if (m_hostKind == tfhMainWindow)
        return;
    const int kind = menuKind();
    // Only kinds 1 and 2 are registered here.
    if (kind != 1 && kind != 2)
        return;
    // The handlers outlive this call inside setTagMenuKind. QPointer makes them no-ops once the
    // frame is destroyed, and isListed then answers false.
    QPointer<TframeTags> self(this);
    TTagMenuKind handlers;
    handlers.onClick = [self](TId tag) {
        if (self)
            self->addFromMenu(tag);
    };
    handlers.isListed = [self](TId tag) { return self && TDM::checkTagIDinTagZset(tag, self->frameZset()); };
    setTagMenuKind(kind, handlers);
}

void TframeTags::addFromMenu(TId tag)
{
    // Tags no longer in the store are ignored. Assign frames assign the tag, other frames select
    // it, and UpdateAll refreshes both lists.
    if (!m_dm.checkKWinKWs(tag))
        return;
    if (m_mode == tfmAssign)
        m_dm.setTagAsAssignedTag(tag, false, false);
    else
        m_dm.setTagAsSelectedTag(tag, false);
    UpdateAll();
}

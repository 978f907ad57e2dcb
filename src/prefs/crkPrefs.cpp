/*
 * Drives the preferences dialog. FormShow fills it from the option store, and ApplyChanges writes
 * back only what differs from what FormShow loaded. Controls whose object names carry an option
 * prefix and that sit directly on a page are handled generically. loadBoundControls records each
 * one's state in m_loaded, and storeBoundControls compares against that record. The browser slots,
 * default browser, character groups, default opening kinds, hot keys, list font and autostart
 * entry each keep their own loaded copy so they can be compared the same way. m_loading keeps
 * signal handlers from reacting while FormShow fills the controls.
 */
#include "prefs/crkPrefs.h"

#include "app/crkTools_localize.h"
#include "base/crkMessages.h"
#include "base/zbtOptions.h"
#include "base/zbtPaths.h"
#include "base/zbtText.h"
#include "browser/crkBrDefs.h"
#include "browser/crkBrwDet.h"
#include "platform/zbtAutostart.h"
#include "platform/zbtHotKeys.h"
#include "platform/zbtSchemeHandler.h"
#include "prefs/zbtPrefsCore.h"
#include "tagsui/zbtVclColor.h"
#include "ui_crkPrefs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {
// Checked in order and the first match wins, so no prefix here may start with another one.
const QStringList kPrefixes {
    u"ChkBxOpt_"_s, u"EditOpt_"_s, u"LblOpt_"_s, u"ImgCmbBxOpt_"_s, u"ColEditOpt_"_s, u"SpnEditOpt_"_s};
// Indexed in parallel with hotKeyEdit(): entry i names the option of edit i, and the loops over
// 0..2 depend on both having three entries.
constexpr const char *kHotKeyOptions[]
    = {"GlobalHotKey_ShowMain", "GlobalHotKey_AccPopup", "GlobalHotkey_DirectTakeOver"};

// An empty result means the widget is not bound to any option.
QString prefixOf(const QWidget *w)
{
    for (const QString &p : kPrefixes)
        if (w->objectName().startsWith(p))
            return p;
    return {};
}

// The option name is the object name with its prefix cut off, e.g. "ChkBxOpt_SaveOnDeactivate"
// gives "SaveOnDeactivate"; with no prefix the whole name is returned.
QString optionOf(const QWidget *w)
{
    return w->objectName().mid(prefixOf(w).size());
}

// The option's value as text; dflt when it has none (booleans as "True" and "False").
QString optionText(const QString &name, const QString &dflt)
{
    // An invalid QVariant as the default lets a missing option be told apart from one that is
    // stored empty.
    const QVariant v = readOption(name, QVariant());
    if (!v.isValid())
        return dflt;
    if (v.typeId() == QMetaType::Bool)
        return IniFile::boolText(v.toBool());
    return v.toString();
}

// Booleans may be stored typed or as text; text that does not parse falls back to dflt as well.
bool optionBool(const QString &name, bool dflt)
{
    const QVariant v = readOption(name, QVariant());
    if (!v.isValid())
        return dflt;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    return IniFile::parseBool(v.toString()).value_or(dflt);
}

// A colour as the settings file keeps it: "$00BBGGRR".
QString vclColorText(const QColor &c)
{
    // Each channel is two upper-case hex digits in blue, green, red order, e.g. red 255, green
    // 128, blue 0 gives "$000080FF".
    return u"$00%1%2%3"_s.arg(c.blue(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Empty or blank paths count as missing. A path with "/" must name an existing file; a bare name
// is searched for on PATH.
bool browserPathExists(const QString &programFolder, bool portable, const QString &stored)
{
    if (stored.trimmed().isEmpty())
        return false;
    // The stored path may be relative to the program folder or use a portable form, so it is
    // expanded before the checks.
    const QString p = expandAppPath(TAppPaths {portable, withTrailingSeparator(programFolder), {}}, stored.trimmed());
    if (p.contains(u'/'))
        return QFileInfo(p).isFile();
    return !QStandardPaths::findExecutable(p).isEmpty();
}
} // namespace

// The connections made here stay for the dialog's lifetime; FormShow only refills values.
TfrmPreferences::TfrmPreferences(QWidget *parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::TfrmPreferences>())
{
    m_ui->setupUi(this);
    connect(m_ui->Bttn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->Bttn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->Bttn_Help, &QPushButton::clicked, this, &TfrmPreferences::helpRequested);
    // Each of these check boxes governs other controls, so any toggle reruns the whole enabling
    // pass.
    for (QCheckBox *c :
        {m_ui->ChkBxOpt_A2ZButtonBarsVisible, m_ui->ChkBxOpt_DialogForDraggedBM, m_ui->ChkBxOpt_SaveOnDeactivate,
            m_ui->ChkBxOpt_SuppressDateToday, m_ui->ChkBxOpt_showButtonsInSectionTitles})
        connect(c, &QCheckBox::toggled, this, &TfrmPreferences::dependentEnabling);
    // The compact option switches between 12 and 26 groups, each stored under its own option
    // names, so the combo box is reloaded with the other set. FormShow loads the groups itself and
    // the m_loading guard keeps this handler from doing it again.
    connect(m_ui->ChkBxOpt_A2ZButtonBarsCompact, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading)
            loadCharGroups(on ? 12 : 26);
    });
    // Picking a group shows its additional characters for editing.
    connect(m_ui->CmbBx_CharGroups, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < m_groups.size())
            m_ui->Edit_AddChars->setText(m_groups.at(i).second);
    });
    // Only user edits (textEdited, not programmatic setText) change m_groups, so loadCharGroups
    // filling the edit does not write back into the list.
    connect(m_ui->Edit_AddChars, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int i = m_ui->CmbBx_CharGroups->currentIndex();
        if (i < 0 || i >= m_groups.size())
            return;
        m_groups[i].second = t;
        m_ui->CmbBx_CharGroups->setItemText(i, charGroupItemText({m_groups.at(i).first, t}));
    });
    connect(m_ui->Bttn_AssocKWsColor, &QPushButton::clicked, this, &TfrmPreferences::chooseColor);
    connect(m_ui->Bttn_Font, &QPushButton::clicked, this, &TfrmPreferences::chooseFont);
    // Every browser slot 1 to 5 has widgets named with its number, which are found by name here
    // and in the slot functions below.
    for (int n = 1; n <= 5; ++n) {
        typeCombo(n)->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        findChild<QLineEdit *>(u"EditOpt_Browser%1Nickname"_s.arg(n))->setMinimumWidth(130);
        // A change of type made while FormShow is filling the combo boxes must not overwrite the
        // stored path and nickname with definition defaults.
        connect(typeCombo(n), &QComboBox::currentIndexChanged, this, [this, n] {
            if (!m_loading)
                BrowserTypeChangeActions(n);
        });
        connect(findChild<QPushButton *>(u"Bttn_Details%1"_s.arg(n)), &QPushButton::clicked, this,
            [this, n] { Q_EMIT detailsRequested(n); });
    }
}

TfrmPreferences::~TfrmPreferences() = default;

// Returns null when the form has no such combo box; callers use the result unchecked, so slots
// must lie in 1 to 5.
QComboBox *TfrmPreferences::typeCombo(int slot) const
{
    return findChild<QComboBox *>(u"ImgCmbBxOpt_Browser%1Type"_s.arg(slot));
}

// i must lie in 0 to 2; there is no range check.
QKeySequenceEdit *TfrmPreferences::hotKeyEdit(int i) const
{
    QKeySequenceEdit *edits[] = {m_ui->HtKy_ShowMain, m_ui->HtKy_AccPopup, m_ui->HtKy_DirectTakeOver};
    return edits[i];
}

// A prefix counts only when the widget has the matching kind, so a line edit named "ChkBxOpt_..."
// is not bound.
bool TfrmPreferences::isBound(const QWidget *w)
{
    const QString p = prefixOf(w);
    if (p.isEmpty())
        return false;
    if (p == u"ChkBxOpt_"_s)
        return qobject_cast<const QCheckBox *>(w);
    if (p == u"EditOpt_"_s || p == u"ColEditOpt_"_s)
        return qobject_cast<const QLineEdit *>(w);
    if (p == u"LblOpt_"_s)
        return qobject_cast<const QLabel *>(w);
    if (p == u"ImgCmbBxOpt_"_s)
        return qobject_cast<const QComboBox *>(w);
    return qobject_cast<const QSpinBox *>(w); // SpnEditOpt_; other kinds are ignored
}

// Only direct children of each page are searched, so a prefixed control nested inside a group box
// or layout widget is not bound.
QList<QWidget *> TfrmPreferences::boundControls() const
{
    QList<QWidget *> out;
    for (int i = 0; i < m_ui->PgCtrl_Preferences->count(); ++i) {
        const auto children = m_ui->PgCtrl_Preferences->widget(i)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *w : children)
            if (isBound(w))
                out << w;
    }
    return out;
}

// Returns the value that loading and storing compare: for combo boxes the item data, which is the
// type name, not its display text.
QVariant TfrmPreferences::controlState(QWidget *w) const
{
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->isChecked();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return prefixOf(w) == u"ColEditOpt_"_s ? e->property("colorText") : QVariant(e->text());
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *cb = qobject_cast<QComboBox *>(w))
        return cb->currentData();
    if (auto *s = qobject_cast<QSpinBox *>(w))
        return s->value();
    return {};
}

// The stored text stays in a property while the field shows a fixed keyword caption painted in
// that colour; if vclColor gives an invalid colour, the background is not changed.
void TfrmPreferences::setColorEdit(QLineEdit *e, const QString &colorText)
{
    e->setProperty("colorText", colorText);
    e->setText(getText(u"txtKlammerKeyword"_s));
    QPalette pal = e->palette();
    const QColor c = vclColor(colorText, pal);
    if (c.isValid())
        pal.setColor(QPalette::Base, c);
    e->setPalette(pal);
}

// Each slot gets the "none" entry first and then one entry per known type, with the type name as
// display text and as data.
void TfrmPreferences::prepareBrowserComboBoxes()
{
    for (int n = 1; n <= 5; ++n) {
        QComboBox *cb = typeCombo(n);
        cb->clear();
        cb->addItem(kNone, kNone);
        for (const QString &t : std::as_const(browserTypes))
            cb->addItem(browserTypeIcons.value(t), t, t);
    }
}

// m_loaded is rebuilt from scratch, so storeBoundControls compares against this load only.
void TfrmPreferences::loadBoundControls()
{
    m_loaded.clear();
    const auto controls = boundControls();
    for (QWidget *w : controls) {
        const QString name = optionOf(w);
        const QString p = prefixOf(w);
        if (auto *c = qobject_cast<QCheckBox *>(w)) {
            c->setChecked(optionBool(name, false));
        } else if (p == u"ColEditOpt_"_s) {
            setColorEdit(static_cast<QLineEdit *>(w), optionText(name, u"clWindow"_s));
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(optionText(name, u"error"_s));
        } else if (auto *l = qobject_cast<QLabel *>(w)) {
            l->setText(optionText(name, u"(error)"_s));
        } else if (auto *cb = qobject_cast<QComboBox *>(w)) {
            // The stored type is looked up by item data; a missing option falls back to the "none"
            // entry.
            const QString v = optionText(name, kNone);
            // A blank stored value that matches no item falls through to the "none" entry instead
            // of getting an unknown-type item.
            int i = cb->findData(v);
            if (i < 0 && !v.trimmed().isEmpty()) {
                // A type the definitions do not list (file missing, type renamed): kept as it is, marked.
                cb->addItem(getText1(u"txtUnknownBrowserType"_s, v), v);
                i = cb->count() - 1;
            }
            // The unknown-type item holds the stored text as its data, so an unchanged slot stores
            // back exactly the same type.
            cb->setCurrentIndex(i < 0 ? cb->findData(kNone) : i);
        } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
            // A missing option gives 3, and text that is not a number gives 0.
            s->setValue(optionText(name, u"3"_s).toInt());
        }
        // The state is read back from the control, not taken from the option, so later comparisons
        // see exactly what the control now holds.
        m_loaded.insert(w, controlState(w));
    }
}

// Controls missing from m_loaded, such as when this runs without loadBoundControls, are always
// written.
void TfrmPreferences::storeBoundControls()
{
    const auto controls = boundControls();
    for (QWidget *w : controls) {
        const QVariant state = controlState(w);
        // Comparing with the loaded state rather than the stored option leaves options untouched
        // that the user never changed, even if their stored text differs from the control's form.
        if (m_loaded.contains(w) && m_loaded.value(w) == state)
            continue; // unchanged: the settings file keeps its text
        const QString name = optionOf(w);
        // The current stored type decides the format: text stays "True"/"False", anything else is
        // written as a real boolean.
        if (qobject_cast<QCheckBox *>(w)) {
            // An option kept as text ("True") stays text.
            const QVariant old = readOption(name, QVariant());
            if (old.typeId() == QMetaType::QString)
                writeOption(name, IniFile::boolText(state.toBool()));
            else
                writeOption(name, state.toBool());
        } else if (qobject_cast<QSpinBox *>(w)) {
            writeOption(name, state.toInt());
        } else {
            writeOption(name, state.toString());
        }
    }
}

// groups is 12 or 26 and decides which option names are read; m_groups and the combo box entries
// stay index for index in step.
void TfrmPreferences::loadCharGroups(int groups)
{
    m_groups.clear();
    for (int n = 1; n <= groups; ++n) {
        const TCharGroup g = splitCharGroup(readOptionText(charGroupOption(groups, n)));
        m_groups.append({g.caption, g.additional});
    }
    m_ui->CmbBx_CharGroups->clear();
    for (const auto &[caption, additional] : std::as_const(m_groups))
        m_ui->CmbBx_CharGroups->addItem(charGroupItemText({caption, additional}));
    // Selecting index 0 fires currentIndexChanged, but the edit is set again below so the list can
    // be empty without harm.
    m_ui->CmbBx_CharGroups->setCurrentIndex(0);
    m_ui->Edit_AddChars->setText(m_groups.isEmpty() ? QString() : m_groups.first().second);
}

// Writes under the names for the current group count, which is the count loaded last, so a compact
// toggle writes the other set of options.
void TfrmPreferences::storeCharGroups()
{
    const int groups = int(m_groups.size());
    for (int n = 1; n <= groups; ++n) {
        const auto &[caption, additional] = m_groups.at(n - 1);
        const QString option = charGroupOption(groups, n);
        const QString v = charGroupValue({caption, additional});
        // A value only shown in another form is not rewritten.
        if (charGroupValue(splitCharGroup(readOptionText(option))) != v)
            writeOption(option, v);
    }
}

// Runs on every toggle and at the end of FormShow; it only enables controls and never changes
// their own checked state, apart from the mirror box below.
void TfrmPreferences::dependentEnabling()
{
    m_ui->ChkBxOpt_A2ZButtonBarsCompact->setEnabled(m_ui->ChkBxOpt_A2ZButtonBarsVisible->isChecked());
    m_ui->ChkBxOpt_NoDialogOnTagsKnown->setEnabled(m_ui->ChkBxOpt_DialogForDraggedBM->isChecked());
    m_ui->ChkBxOpt_AutoBackupCopyDaily->setEnabled(m_ui->ChkBxOpt_SaveOnDeactivate->isChecked());
    m_ui->ChkBxOpt_useLastDaysPrefixes->setEnabled(m_ui->ChkBxOpt_SuppressDateToday->isChecked());
    const bool buttons = m_ui->ChkBxOpt_showButtonsInSectionTitles->isChecked();
    // ChkBx_SecTTakeOver carries no option prefix and only mirrors the buttons setting.
    m_ui->ChkBx_SecTTakeOver->setChecked(buttons);
    for (QCheckBox *c : {m_ui->ChkBxOpt_TakeOverInSecTsSkipMenu, m_ui->ChkBxOpt_showSetAsFilterInSecTs,
             m_ui->ChkBxOpt_showOpenAllInSecTs})
        c->setEnabled(buttons);
}

// Sets a slot's enabling from its chosen type and clears path and nickname when the type is
// "none".
void TfrmPreferences::BrowserTypeAbhaengigkeiten(int n)
{
    const QString type = typeCombo(n)->currentData().toString();
    const bool none = type.isEmpty() || type == kNone;
    auto *path = findChild<QLabel *>(u"LblOpt_Browser%1Path"_s.arg(n));
    auto *nick = findChild<QLineEdit *>(u"EditOpt_Browser%1Nickname"_s.arg(n));
    if (none) {
        path->clear();
        nick->clear();
    }
    nick->setEnabled(!none);
    findChild<QPushButton *>(u"Bttn_Details%1"_s.arg(n))->setEnabled(!none);
    auto *radio = findChild<QRadioButton *>(u"RdBttn_Browser%1"_s.arg(n));
    // The program folder is the folder of programPath, used to expand relative browser paths.
    const QString folder = programPath.isEmpty() ? QString() : QFileInfo(programPath).absolutePath();
    // A slot can be the default browser only when it has a type, its path resolves to a program,
    // and its default opening kind is not 0.
    const bool usable = !none && browserPathExists(folder, portableMode, path->text()) && m_dfltOpen[n - 1] != 0;
    radio->setEnabled(usable);
    // A checked radio button that has become unusable hands the choice over to the system default.
    if (!usable && radio->isChecked())
        m_ui->RdBttn_SysDefault->setChecked(true);
}

// Without definitions or for a type they do not list, the fields keep their values and only the
// enabling is redone.
void TfrmPreferences::BrowserTypeChangeActions(int n)
{
    const QString type = typeCombo(n)->currentData().toString();
    auto *path = findChild<QLabel *>(u"LblOpt_Browser%1Path"_s.arg(n));
    auto *nick = findChild<QLineEdit *>(u"EditOpt_Browser%1Nickname"_s.arg(n));
    auto label = [this, n](const QString &key) { return findChild<QLabel *>(u"LblOpt_Browser%1%2"_s.arg(n).arg(key)); };
    // The open-new-tab and open-new-window labels are reset to "none" on every type change, and
    // the open method defaults to "Shell".
    if (defs && defs->indexOf(type) >= 0) {
        path->setText(defs->value(type, u"Path"_s));
        const QString dflt = defs->value(type, u"DefaultNickname"_s);
        nick->setText(dflt.isEmpty() ? type : dflt);
        const QString open = firstMethod(defs->value(type, u"Methods_Open"_s));
        label(u"MethodOpen"_s)->setText(open.isEmpty() ? u"Shell"_s : open);
        label(u"MethodOpenNewT"_s)->setText(kNone);
        label(u"MethodOpenNewW"_s)->setText(kNone);
        const QString get = firstMethod(defs->value(type, u"Methods_GetURL"_s));
        label(u"MethodGetURL"_s)->setText(get.isEmpty() ? kNone : get);
    }
    BrowserTypeAbhaengigkeiten(n);
}

// The item data, so an unknown-type entry gives back the stored type text, not its marked caption.
QString TfrmPreferences::slotType(int n) const
{
    return typeCombo(n)->currentData().toString();
}

// Reads the slot's widgets by name for the details dialog; dfltOpen comes from m_dfltOpen, not
// from a widget.
TBrowserSlotPage TfrmPreferences::slotPage(int n) const
{
    auto label = [this, n](const QString &key) {
        return findChild<QLabel *>(u"LblOpt_Browser%1%2"_s.arg(n).arg(key))->text();
    };
    TBrowserSlotPage p;
    p.nickname = findChild<QLineEdit *>(u"EditOpt_Browser%1Nickname"_s.arg(n))->text();
    p.path = label(u"Path"_s);
    p.methodOpen = label(u"MethodOpen"_s);
    p.methodOpenNewT = label(u"MethodOpenNewT"_s);
    p.methodOpenNewW = label(u"MethodOpenNewW"_s);
    p.methodGetURL = label(u"MethodGetURL"_s);
    p.dfltOpen = m_dfltOpen[n - 1];
    return p;
}

// Writes the details dialog's result into the slot's widgets, and redoes the enabling since path
// and dfltOpen may have changed.
void TfrmPreferences::setSlotPage(int n, const TBrowserSlotPage &p)
{
    auto label = [this, n](const QString &key) { return findChild<QLabel *>(u"LblOpt_Browser%1%2"_s.arg(n).arg(key)); };
    findChild<QLineEdit *>(u"EditOpt_Browser%1Nickname"_s.arg(n))->setText(p.nickname);
    label(u"Path"_s)->setText(p.path);
    label(u"MethodOpen"_s)->setText(p.methodOpen);
    label(u"MethodOpenNewT"_s)->setText(p.methodOpenNewT);
    label(u"MethodOpenNewW"_s)->setText(p.methodOpenNewW);
    label(u"MethodGetURL"_s)->setText(p.methodGetURL);
    m_dfltOpen[n - 1] = p.dfltOpen;
    // Runs after m_dfltOpen is set, because the radio button's enabling depends on it.
    BrowserTypeAbhaengigkeiten(n);
}

// Must run each time before the dialog is shown; ApplyChanges compares against the values loaded
// here.
void TfrmPreferences::FormShow()
{
    // Localising renames texts and would overwrite itself on repeated shows, so it runs on the
    // first show only; the sample font also comes from listFont only then.
    if (!m_localized) {
        m_localized = true;
        localizeForm(this);
        m_font = listFont;
        m_ui->Lbl_FontExample->setFont(m_font);
    }
    // Held until all controls are filled so the type-change and compact-toggle handlers stay
    // inactive.
    m_loading = true;
    m_fontChanged = false;
    // 2.-4.
    prepareBrowserComboBoxes();
    // The group count follows the stored compact option, not the check box, which is filled only
    // afterwards.
    m_loadedGroupCount = optionBool(u"A2ZButtonBarsCompact"_s, false) ? 12 : 26;
    loadCharGroups(m_loadedGroupCount);
    loadBoundControls();
    // 5. The default browser.
    m_loadedOpenIn = readOptionInt(u"OpenInBrowser"_s, 0);
    // Any stored value outside 1 to 5 means the system default.
    if (m_loadedOpenIn >= 1 && m_loadedOpenIn <= 5)
        findChild<QRadioButton *>(u"RdBttn_Browser%1"_s.arg(m_loadedOpenIn))->setChecked(true);
    else
        m_ui->RdBttn_SysDefault->setChecked(true);
    // 6. Start with the session: the entry exists.
    m_autostartLoaded = !autostartFile.isEmpty() && QFileInfo(autostartFile).isFile();
    // The check box starts from whether the entry file exists, not from any option.
    m_ui->ChkBx_AutoStart->setChecked(m_autostartLoaded);
    // 7. Default opening kinds and hot keys (the caller has released the grabs).
    for (int n = 1; n <= 5; ++n)
        m_dfltOpen[n - 1] = m_loadedDfltOpen[n - 1] = readOptionInt(u"Browser%1dfltOpen"_s.arg(n), 0);
    // Kept as the raw stored numbers so ApplyChanges writes a hot key only when the edited
    // sequence differs from the loaded one.
    for (int i = 0; i < 3; ++i) {
        m_loadedHotKeys[i] = readOptionInt(QString::fromLatin1(kHotKeyOptions[i]), 0);
        hotKeyEdit(i)->setKeySequence(vclHotKeyToSequence(m_loadedHotKeys[i]));
    }
    // 8.-9.
    for (int n = 1; n <= 5; ++n)
        BrowserTypeAbhaengigkeiten(n);
    // Runs after every control is loaded so that dependent controls match their governing check
    // boxes.
    dependentEnabling();
    // From here on, type changes made by the user fill a slot from the definitions.
    m_loading = false;
}

// Each part compares against its copy from FormShow and writes only changed options; hot key
// registration and applying to windows are left to whoever handles optionsApplied.
void TfrmPreferences::ApplyChanges()
{
    // 1.
    storeBoundControls();
    // 2.
    int openIn = 0;
    // If several radio buttons were somehow checked, the highest slot number wins; none checked
    // gives 0, the system default.
    for (int n = 1; n <= 5; ++n)
        if (findChild<QRadioButton *>(u"RdBttn_Browser%1"_s.arg(n))->isChecked())
            openIn = n;
    // A loaded out-of-range value and a new 0 both mean the system default, so that pair counts as
    // unchanged; e.g. loaded 7 with the default still chosen writes nothing.
    if (openIn != m_loadedOpenIn && !(openIn == 0 && (m_loadedOpenIn < 1 || m_loadedOpenIn > 5)))
        writeOption(u"OpenInBrowser"_s, openIn);
    // 3.
    storeCharGroups();
    // 4.
    for (int n = 1; n <= 5; ++n)
        if (m_dfltOpen[n - 1] != m_loadedDfltOpen[n - 1])
            writeOption(u"Browser%1dfltOpen"_s.arg(n), m_dfltOpen[n - 1]);
    // 6. The autostart entry.
    const bool autostart = m_ui->ChkBx_AutoStart->isChecked();
    // Compared with the file's existence now, not with the loaded state, so an entry created or
    // removed elsewhere meanwhile is not touched again.
    if (!autostartFile.isEmpty() && autostart != QFileInfo(autostartFile).isFile()) {
        QString error;
        // Failures are shown to the user and do not stop the other steps.
        if (autostart) {
            if (!writeAutostartEntry(
                    autostartFile, autostartDesktopEntry(programPath, portableMode, settingsPath), &error))
                showText2(u"msgAutostartNotWritten"_s, QDir::toNativeSeparators(autostartFile), error);
        } else if (!removeAutostartEntry(autostartFile, &error)) {
            showText2(u"msgAutostartNotRemoved"_s, QDir::toNativeSeparators(autostartFile), error);
        }
    }
    // 9. The list font.
    if (m_fontChanged) {
        // Only family, size and style come from the dialog; colour and character set are kept from
        // the current list font when there is one.
        TFontData f;
        f.name = m_font.family();
        f.size = m_font.pointSize();
        f.style = TFontData::styleText(m_font.bold(), m_font.italic(), m_font.underline(), m_font.strikeOut());
        // The list font goes into the application options object directly, not through
        // writeOption.
        if (appOptions().listFont) {
            f.color = appOptions().listFont->color;
            f.charset = appOptions().listFont->charset;
        }
        appOptions().listFont = f;
    }
    // 10. The hot keys (registered again by the caller).
    for (int i = 0; i < 3; ++i) {
        // An edit the user cleared gives an empty sequence, which is written unless the loaded key
        // also maps to an empty sequence.
        const QKeySequence seq = hotKeyEdit(i)->keySequence();
        // Compared as sequences, so two stored numbers that stand for the same key count as
        // unchanged.
        if (seq != vclHotKeyToSequence(m_loadedHotKeys[i]))
            writeOption(QString::fromLatin1(kHotKeyOptions[i]), sequenceToVclHotKey(seq));
    }
    // Emitted every time, even when nothing was written.
    Q_EMIT optionsApplied();
}

// The dialog starts from the stored colour, or from white when it cannot be read; a cancelled
// dialog leaves the edit as it is.
void TfrmPreferences::chooseColor()
{
    QLineEdit *e = m_ui->ColEditOpt_AssocKWsColor;
    const QColor start = vclColor(e->property("colorText").toString(), e->palette());
    // vclColor gets the palette, presumably for names like "clWindow"; when the result is invalid
    // the dialog starts at white.
    const QColor c = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::white), this);
    if (c.isValid())
        setColorEdit(e, vclColorText(c));
}

// The font is written only in ApplyChanges, and only if this dialog was accepted at least once
// since FormShow.
void TfrmPreferences::chooseFont()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, m_font, this);
    // A cancelled dialog leaves both the font and the changed flag as they were.
    if (!ok)
        return;
    m_font = f;
    m_fontChanged = true;
    m_ui->Lbl_FontExample->setFont(f);
}

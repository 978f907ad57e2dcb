#pragma once
// TfrmPreferences: the settings dialog. Controls named with an option prefix (ChkBxOpt_, EditOpt_, LblOpt_,
// ImgCmbBxOpt_, ColEditOpt_, SpnEditOpt_) that lie directly on a page are bound to the option named by the
// rest of their name, loaded and stored by two generic loops; the default browser, the browsers' default
// opening, the character groups, the hot keys, the list font and the autostart entry have their own steps.

#include <QDialog>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QVariant>

#include <array>
#include <memory>

class QComboBox;
class TBrowserDefinitions;
struct TBrowserSlotPage;
class QKeySequenceEdit;
class QLineEdit;

namespace Ui {
class TfrmPreferences;
}

class TfrmPreferences : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPreferences(QWidget *parent = nullptr);
    ~TfrmPreferences() override;

    // Where the autostart entry lives and what it starts (tests point it at a folder of their own).
    QString autostartFile;
    QString programPath;
    bool portableMode = false;
    QString settingsPath;
    // The list font the sample starts with.
    QFont listFont;
    // The browser types of the definitions table, in table order (set before showing).
    QStringList browserTypes;
    // The icon of each type's detected executable; a type without one shows none.
    QHash<QString, QIcon> browserTypeIcons;
    // The definitions themselves (detected paths, nicknames, methods); none: a type change sets only the type.
    const TBrowserDefinitions *defs = nullptr;

    // Showing: localised once, every control loaded from the options.
    void FormShow();
    // After OK: every change into the options (not yet into the file); true when something was changed.
    void ApplyChanges();

    // Parts of the showing, public for tests.
    void prepareBrowserComboBoxes();
    void BrowserTypeAbhaengigkeiten(int slot);
    // A type chosen for a slot: its detected path, default nickname and first methods.
    void BrowserTypeChangeActions(int slot);
    // The slot's values as the details dialog edits them, and back after its OK.
    QString slotType(int slot) const;
    TBrowserSlotPage slotPage(int slot) const;
    void setSlotPage(int slot, const TBrowserSlotPage &page);
    int charGroupCount() const { return m_groups.size(); }
    QFont chosenFont() const { return m_font; }
    static bool isBound(const QWidget *w);

    // The generic loops over the bound controls.
    void loadBoundControls();
    void storeBoundControls();

Q_SIGNALS:
    // After ApplyChanges: the windows take the options over (columns, A-Z captions, tool buttons, fonts,
    // the AccessTriangle).
    void optionsApplied();
    void helpRequested();
    // "Details" of a slot: the browser details dialog is to edit slotPage(slot).
    void detailsRequested(int slot);

private:
    QList<QWidget *> boundControls() const;
    QVariant controlState(QWidget *w) const;
    void setColorEdit(QLineEdit *e, const QString &colorText);
    void loadCharGroups(int groups);
    void storeCharGroups();
    void dependentEnabling();
    void chooseColor();
    void chooseFont();
    QComboBox *typeCombo(int slot) const;
    QKeySequenceEdit *hotKeyEdit(int i) const;

    std::unique_ptr<Ui::TfrmPreferences> m_ui;
    bool m_localized = false;
    bool m_loading = false;
    QHash<QWidget *, QVariant> m_loaded; // state of each bound control after loading
    QList<std::pair<QString, QString>> m_groups; // caption, additional
    QStringList m_loadedGroupValues;
    int m_loadedGroupCount = 0;
    std::array<int, 5> m_dfltOpen {};
    std::array<int, 5> m_loadedDfltOpen {};
    std::array<int, 3> m_loadedHotKeys {};
    int m_loadedOpenIn = 0;
    bool m_autostartLoaded = false;
    QFont m_font;
    bool m_fontChanged = false;
};

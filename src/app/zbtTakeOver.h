#pragma once
// The GUI-free half of taking over a bookmark: reading the elements of the to and sm commands, the tag lists
// they carry, the existence test that copies a stored bookmark into the properties record, the mode table of
// the take-over command, the merge of taken-over texts into a stored bookmark and the silent store.

#include "store/crkDefs.h"

#include <QHash>
#include <QString>

class TDM;

// One element of a command: its attributes by lower-case name, values with references resolved.
struct TCommandElement
{
    bool found = false;
    QHash<QString, QString> attributes;
    bool has(const QString &name) const { return attributes.contains(name.toLower()); }
    // The value, or dflt when the attribute is missing or empty.
    QString value(const QString &name, const QString &dflt = {}) const;
};

// Reads the first element named name (ignoring case) of a command such as <to url="..." title="..."/>.
// Tolerant of what bookmarklets send: a raw "&" or "<" inside a quoted value, unquoted values. False when the
// text is malformed (an unterminated tag or value); found is false when no such element is there.
bool parseCommandElement(const QString &command, const QString &name, TCommandElement &out);

// parseTagList: the tags of text split at "+" (a leading "+" with plus: the tags of the stored address
// first); created when missing with create, else unknown names are skipped.
TIdList parseTagList(TDM &dm, const QString &tags, const QString &address, bool plus, bool create);

// The attributes of a take-over command, decoded.
struct TTakeOverRequest
{
    QString url;
    QString title;
    QString comment;
    QString tags;
    int sortTab = -1; // the tags frame page the dialog opens on
    bool visited = true;
    bool silent = false;
};

enum class TTakeOverParse { Ok, Malformed, NoElement, NoURL };
TTakeOverParse parseTakeOverCommand(const QString &command, TTakeOverRequest &request);

// Algorithms 3 of taking over: when newURL is stored, copies that bookmark into the record (its keyset wins).
bool checkSetURLschonDaInBMpropsData(const TDM &dm, TBMpropsData &record);

// Fills the reset record from a request: existence test, tags, mode 2, 4, 6 or 7. Returns force-dialog.
bool fillTakeOverRecord(TDM &dm, const TTakeOverRequest &request, TBMpropsData &record);

// The record for editing a stored bookmark (writePropsDataForSelectedBM): its texts as old and new ones.
void propsDataForBM(const TDM &dm, TId bm, quint8 mode, TBMpropsData &record);

// Whether callBMprops shows the dialog.
bool takeOverNeedsDialog(bool forceDialog, bool silent, bool dialogForDragged, bool noDialogOnTagsKnown, TId newKSid);

// The texts the properties dialog offers for a stored bookmark (modes 4, 5, 6): a real old description wins
// over a new one that is only the address in parentheses; the comments are trimmed, the new one appended to
// the old one (after an empty line) unless it is empty or the same ignoring case.
bool descriptionIsBareURL(const QString &descr, const QString &url);
QString mergedDescription(const TBMpropsData &record);
QString mergedComment(const QString &oldComment, const QString &newComment);

// Stores the record without a dialog (silentTakeOverBM without the hint): the tags of newKSid, or the tag
// named draggedBMsKW (created when missing) when newKSid is -1; a stored bookmark keeps its description and
// comment as the merge says. The record's BMid names the bookmark afterwards.
void silentTakeOverStore(TDM &dm, TBMpropsData &record, const QString &draggedBMsKW);
// "Successfully added bookmark" + the description.
QString takeOverSuccessText(const QString &description);

// The show-main command.
struct TShowMainRequest
{
    int filterTab = -1; // 0 Tags, 1 extended, 2 Properties
    bool tagsGiven = false;
    QString tags;
    int quickFilter = -1; // 1 accessed, 2 created, 3 imported
};
TTakeOverParse parseShowMainCommand(const QString &command, TShowMainRequest &request);

/*
 * Turns the small XML-like command strings sent to the program into requests and bookmark property
 * records. parseCommandElement finds the first element with a given name and collects its
 * attributes. parseTakeOverCommand reads a "to" element and parseShowMainCommand an "sm" element
 * into request fields. fillTakeOverRecord matches the address against stored bookmarks and builds
 * the tag set, takeOverNeedsDialog decides whether the properties dialog is shown, and
 * silentTakeOverStore merges the texts and writes the record without one.
 */
#include "app/zbtTakeOver.h"

#include "app/crkTools.h"
#include "base/zbtProtocol.h"
#include "store/crkDB.h"

using namespace Qt::StringLiterals;

namespace {
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u':' || c == u'.';
}

// XML references in an attribute value; an "&" that starts none stays as it is (bookmarklets send raw
// addresses such as "?a=1&b=2").
QString resolveReferences(const QString &v)
{
    if (!v.contains(u'&'))
        return v;
    QString out;
    out.reserve(v.size());
    qsizetype i = 0;
    while (i < v.size()) {
        const QChar c = v.at(i);
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        const qsizetype semi = v.indexOf(u';', i + 1);
        // A reference counts only when a ";" follows within 10 characters of the "&". For example,
        // "&amp;" has its ";" 4 characters on and yields "&", while "?a=1&b=2" has no ";" and
        // keeps its "&".
        const QStringView ref = semi > i && semi - i <= 10 ? QStringView(v).mid(i + 1, semi - i - 1) : QStringView();
        bool done = false;
        if (!ref.isEmpty()) {
            static const std::pair<const char16_t *, char16_t> kNamed[]
                = {{u"amp", u'&'}, {u"lt", u'<'}, {u"gt", u'>'}, {u"quot", u'"'}, {u"apos", u'\''}};
            for (const auto &[name, ch] : kNamed) {
                if (ref == QStringView(name)) {
                    out += QChar(ch);
                    done = true;
                    break;
                }
            }
            // Numeric forms: "&#65;" and "&#x41;" both give "A". Zero, values above U+10FFFF and
            // surrogate values are left as text.
            if (!done && ref.size() > 1 && ref.at(0) == u'#') {
                bool ok = false;
                const uint cp = (ref.at(1) == u'x' || ref.at(1) == u'X') ? ref.mid(2).toUInt(&ok, 16)
                                                                         : ref.mid(1).toUInt(&ok, 10);
                if (ok && cp > 0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
                    const char32_t c32 = cp;
                    out += QString::fromUcs4(&c32, 1);
                    done = true;
                }
            }
        }
        // On success the scan resumes after the ";". Otherwise only the "&" is copied, so a later
        // reference in the same value is still resolved.
        if (done) {
            i = semi + 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

int tabOf(const QString &v)
{
    // Returns the position 0 to 3 in this list, ignoring case; any other value, empty included,
    // gives -1.
    static const char16_t *const kTabs[] = {u"TopTags", u"RecentTags", u"AssocTags", u"NewTag"};
    for (int i = 0; i < 4; ++i)
        if (v.compare(QStringView(kTabs[i]), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

QString TCommandElement::value(const QString &name, const QString &dflt) const
{
    // Attribute names are stored lower-cased, so the lookup lowers the name. An attribute that is
    // present but empty also yields the default.
    const QString v = attributes.value(name.toLower());
    return v.isEmpty() ? dflt : v;
}

bool parseCommandElement(const QString &s, const QString &name, TCommandElement &out)
{
    // out is reset first, so a false result or a missing element leaves found false and no
    // attributes.
    out = {};
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype lt = s.indexOf(u'<', i);
        if (lt < 0)
            return true;
        // Closing tags, comments and declarations such as "<?xml ...?>" are skipped up to the next
        // ">".
        if (lt + 1 < n && (s.at(lt + 1) == u'/' || s.at(lt + 1) == u'!' || s.at(lt + 1) == u'?')) {
            const qsizetype gt = s.indexOf(u'>', lt);
            if (gt < 0)
                return false;
            i = gt + 1;
            continue;
        }
        qsizetype p = lt + 1;
        while (p < n && isNameChar(s.at(p)))
            ++p;
        // A "<" not followed by a name character, as in "< a", makes the whole text malformed.
        if (p == lt + 1)
            return false;
        const QString elementName = s.mid(lt + 1, p - lt - 1);
        QHash<QString, QString> attrs;
        for (;;) {
            while (p < n && s.at(p).isSpace())
                ++p;
            // Text that ends inside a tag is malformed.
            if (p >= n)
                return false;
            if (s.at(p) == u'>') {
                ++p;
                break;
            }
            // "/>" ends the tag; a "/" followed by anything else is malformed.
            if (s.at(p) == u'/') {
                if (p + 1 < n && s.at(p + 1) == u'>') {
                    p += 2;
                    break;
                }
                return false;
            }
            const qsizetype a = p;
            while (p < n && isNameChar(s.at(p)))
                ++p;
            if (p == a)
                return false;
            const QString attrName = s.mid(a, p - a).toLower();
            while (p < n && s.at(p).isSpace())
                ++p;
            // An attribute without "=" gets an empty value, which value() treats as absent.
            QString v;
            if (p < n && s.at(p) == u'=') {
                ++p;
                while (p < n && s.at(p).isSpace())
                    ++p;
                if (p >= n)
                    return false;
                // Only double quotes delimit a value; a single quote is an ordinary character of
                // an unquoted value.
                if (s.at(p) == u'"') {
                    const qsizetype q = s.indexOf(u'"', p + 1);
                    if (q < 0)
                        return false;
                    v = s.mid(p + 1, q - p - 1);
                    p = q + 1;
                } else {
                    // Unquoted: up to white space or the end of the tag.
                    const qsizetype b = p;
                    while (p < n && !s.at(p).isSpace() && s.at(p) != u'>'
                        && !(s.at(p) == u'/' && p + 1 < n && s.at(p + 1) == u'>'))
                        ++p;
                    v = s.mid(b, p - b);
                }
            }
            // When an attribute repeats, its first value is kept.
            if (!attrs.contains(attrName))
                attrs.insert(attrName, resolveReferences(v));
        }
        // An element with another name is passed over and scanning resumes right after its tag.
        // Nesting is not tracked, so the elements inside it are scanned too.
        if (elementName.compare(name, Qt::CaseInsensitive) == 0) {
            out.found = true;
            out.attributes = std::move(attrs);
            return true;
        }
        i = p;
    }
    // A missing element is not an error: found stays false, and callers tell NoElement apart from
    // Malformed.
    return true;
}

TIdList parseTagList(TDM &dm, const QString &tagsIn, const QString &address, bool plus, bool create)
{
    TIdList list;
    if (tagsIn.isEmpty())
        return list;
    QString tags = tagsIn;
    // In plus mode, the tags of the bookmark already stored at the address come first. For
    // example, stored "news, tech" with "+tech+web" gives news, tech, web.
    if (plus) {
        const QString a = address.trimmed();
        const TId bm = a.isEmpty() ? kNoId : dm.locateURL(a);
        if (bm > 0)
            list = dm.getKWsOfKS(dm.BM(bm).keysetID);
        if (tags.startsWith(u'+'))
            tags.remove(0, 1);
    }
    // Splitting on "+" drops empty pieces, so "a++b" and "+a+" both read as a and b.
    const QStringList pieces = tags.split(u'+', Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        TId t = dm.arrayLocateKWinKWs(piece.trimmed());
        // Unknown names become new tags only when create is set; blank pieces never do.
        if (t == kNoId && create && !piece.trimmed().isEmpty()) {
            const TDateTime now = nowDate();
            t = dm.newKW(piece, false, false, now, now, now, {});
        }
        // Duplicates and non-positive ids are dropped, and each tag keeps its first position.
        if (t > 0 && !list.contains(t))
            list.append(t);
    }
    return list;
}

TTakeOverParse parseTakeOverCommand(const QString &command, TTakeOverRequest &r)
{
    r = {};
    QString cmd = command;
    // A single quote becomes %27 before parsing. Only the title is percent-decoded below, so url,
    // comment and tags keep the %27 form.
    cmd.replace(u'\'', u"%27"_s);
    TCommandElement e;
    if (!parseCommandElement(cmd, u"to"_s, e))
        return TTakeOverParse::Malformed;
    if (!e.found)
        return TTakeOverParse::NoElement;
    r.url = e.value(u"url"_s).trimmed();
    if (r.url.isEmpty())
        return TTakeOverParse::NoURL;
    // Double quotes are removed from the title. A title of only blanks becomes the address in
    // parentheses: url "a/b" gives "(a/b)", the form descriptionIsBareURL recognizes.
    r.title = decodeUtf8Percent(e.value(u"title"_s)).remove(u'"');
    if (r.title.trimmed().isEmpty())
        r.title = u'(' + r.url + u')';
    r.comment = e.value(u"comment"_s);
    r.tags = e.value(u"tags"_s);
    r.sortTab = tabOf(e.value(u"tab"_s));
    // visited stays true unless notvisited is "true", and silent is set only by "true"; any other
    // spelling counts as absent.
    r.visited = e.value(u"notvisited"_s).compare(u"true"_s, Qt::CaseInsensitive) != 0;
    r.silent = e.value(u"silent"_s).compare(u"true"_s, Qt::CaseInsensitive) == 0;
    return TTakeOverParse::Ok;
}

// Fills the old-value fields from the bookmark stored at newURL and returns true. When no stored
// bookmark matches, rec is left untouched and the result is false. newKSid starts as the stored
// tag set, so it survives when no tags are given.
bool checkSetURLschonDaInBMpropsData(const TDM &dm, TBMpropsData &rec)
{
    const QString url = rec.newURL.trimmed();
    const TId i = url.isEmpty() ? kNoId : dm.locateURL(url);
    if (i < 1)
        return false;
    const TBMarrayData &b = dm.BM(i);
    rec.BMid = i;
    rec.oldDescr = b.title;
    rec.oldURL = b.url;
    rec.oldComment = b.comment;
    rec.oldKSid = b.keysetID;
    rec.created = b.created;
    rec.imported = b.imported;
    rec.visited = b.visited;
    rec.visits = b.visits;
    rec.newKSid = rec.oldKSid;
    return true;
}

bool fillTakeOverRecord(TDM &dm, const TTakeOverRequest &req, TBMpropsData &rec)
{
    resetBMpropsData(rec);
    rec.newURL = req.url;
    rec.newDescr = req.title;
    rec.newComment = req.comment;
    const bool exists = checkSetURLschonDaInBMpropsData(dm, rec);
    const bool plusGiven = req.tags.startsWith(u'+');
    if (!req.tags.isEmpty()) {
        bool plus = plusGiven;
        // For a known address, tags without a leading "+" are added to its tags rather than
        // replacing them, and tagsAdded records that.
        if (!plus && exists) {
            rec.tagsAdded = true;
            plus = true;
        }
        // A tag set is built only when tags were given. Otherwise newKSid keeps the stored set, or
        // whatever resetBMpropsData left for a new address.
        rec.newKSid = dm.newKS(parseTagList(dm, req.tags, req.url, plus, true));
    }
    rec.visitedNow = req.visited;
    // Known address with "+": pmAddTags, false. Known without: pmURLexists, true. New with "+":
    // pmAddTagsNewBM, true. New without: pmNewFromData, false.
    if (exists) {
        rec.mode = plusGiven ? pmAddTags : pmURLexists;
        return !plusGiven;
    }
    rec.mode = plusGiven ? pmAddTagsNewBM : pmNewFromData;
    return plusGiven;
}

bool takeOverNeedsDialog(bool forceDialog, bool silent, bool dialogForDragged, bool noDialogOnTagsKnown, TId newKSid)
{
    // newKSid >= 0 counts as known tags only when noDialogOnTagsKnown is on. For example, a
    // dragged, non-silent take-over with that option on and set 5 shows no dialog; forceDialog
    // always shows one.
    const bool tagsKnown = noDialogOnTagsKnown && newKSid >= 0;
    return forceDialog || (dialogForDragged && !tagsKnown && !silent);
}

bool descriptionIsBareURL(const QString &descr, const QString &url)
{
    return descr.compare(u'(' + url + u')', Qt::CaseInsensitive) == 0;
}

QString mergedDescription(const TBMpropsData &r)
{
    // The stored description wins only when it is real (not blank and not "(url)") and the new one
    // is blank or just "(url)".
    const bool oldReal = !r.oldDescr.trimmed().isEmpty() && !descriptionIsBareURL(r.oldDescr, r.oldURL);
    if (oldReal && (descriptionIsBareURL(r.newDescr, r.newURL) || r.newDescr.trimmed().isEmpty()))
        return r.oldDescr;
    return r.newDescr;
}

QString mergedComment(const QString &oldComment, const QString &newComment)
{
    const QString o = oldComment.trimmed();
    const QString n = newComment.trimmed();
    if (o.isEmpty())
        return n;
    // Different comments are joined by a blank line, old first. An empty new comment, or one equal
    // to the old ignoring case, keeps the old. Both are compared trimmed.
    if (!n.isEmpty() && n.compare(o, Qt::CaseInsensitive) != 0)
        return o + u"\r\n\r\n"_s + n;
    return o;
}

void silentTakeOverStore(TDM &dm, TBMpropsData &rec, const QString &draggedBMsKW)
{
    TIdList tags;
    // Without a tag set, the single tag named by draggedBMsKW is used and created if missing; a
    // blank name gives no tags.
    if (rec.newKSid == kNoId) {
        const QString name = draggedBMsKW.trimmed();
        if (!name.isEmpty()) {
            TId t = dm.arrayLocateKWinKWs(name);
            if (t == kNoId)
                t = dm.newKW(name, false, false, nowDate(), 0, nowDate(), {});
            if (t > 0)
                tags = {t};
        }
    } else {
        tags = dm.getKWsOfKS(rec.newKSid);
    }
    dm.TagsToAktAssignTZS(tags);
    rec.newURL = rec.newURL.trimmed();
    // Only modes that update a stored bookmark merge texts; a new bookmark keeps the taken-over
    // texts as they are.
    if (rec.mode == pmURLexists || rec.mode == pmReplace || rec.mode == pmAddTags) {
        // A stored bookmark keeps what it has unless the taken-over texts are real.
        rec.newDescr = mergedDescription(rec);
        rec.newComment = mergedComment(rec.oldComment, rec.newComment);
    }
    dm.applyChangesBM(rec);
}

QString takeOverSuccessText(const QString &description)
{
    return getText1(u"msgTakeOverSuccess"_s, description);
}

TTakeOverParse parseShowMainCommand(const QString &command, TShowMainRequest &r)
{
    r = {};
    TCommandElement e;
    if (!parseCommandElement(command, u"sm"_s, e))
        return TTakeOverParse::Malformed;
    if (!e.found)
        return TTakeOverParse::NoElement;
    const QString tab = e.value(u"filtertab"_s);
    if (tab.compare(u"Tags"_s, Qt::CaseInsensitive) == 0)
        r.filterTab = 0;
    else if (tab.compare(u"extTags"_s, Qt::CaseInsensitive) == 0)
        r.filterTab = 1;
    else if (tab.compare(u"Props"_s, Qt::CaseInsensitive) == 0)
        r.filterTab = 2;
    // Given tags force the tag filter tab. A known quickfilter is checked last and forces tab 2,
    // so filtertab="Tags" with quickfilter="Created" gives tab 2 and quick filter 2.
    if (e.has(u"tags"_s)) {
        r.tagsGiven = true;
        r.tags = e.value(u"tags"_s);
        r.filterTab = 0;
    }
    const QString q = e.value(u"quickfilter"_s);
    if (q.compare(u"Accessed"_s, Qt::CaseInsensitive) == 0)
        r.quickFilter = 1;
    else if (q.compare(u"Created"_s, Qt::CaseInsensitive) == 0)
        r.quickFilter = 2;
    else if (q.compare(u"Imported"_s, Qt::CaseInsensitive) == 0)
        r.quickFilter = 3;
    if (r.quickFilter > 0)
        r.filterTab = 2;
    return TTakeOverParse::Ok;
}

// Old and new fields are both loaded from the stored bookmark. An id that is not a stored bookmark
// leaves the reset record with only the mode set.
void propsDataForBM(const TDM &dm, TId bm, quint8 mode, TBMpropsData &rec)
{
    resetBMpropsData(rec);
    rec.mode = mode;
    if (!dm.checkBMinBMs(bm))
        return;
    const TBMarrayData &b = dm.BM(bm);
    rec.BMid = bm;
    rec.oldDescr = rec.newDescr = b.title;
    rec.oldURL = rec.newURL = b.url;
    rec.oldComment = rec.newComment = b.comment;
    rec.oldKSid = rec.newKSid = b.keysetID;
    rec.created = b.created;
    rec.imported = b.imported;
    rec.visited = b.visited;
    rec.visits = b.visits;
}

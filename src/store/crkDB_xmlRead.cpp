// The data file: the reader.
#include "store/crkDB.h"
#include "store/crkDB_xml.h"

#include "base/crkMessages.h"

#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <cstring>
#include <string_view>

using namespace Qt::StringLiterals;
using namespace XmlFile;

namespace {

// Element text is kept inside the element node: a smaller tree, and child_value() reads it the same way.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_embed_pcdata;

// Converts a NUL-terminated UTF-8 string from pugixml into a QString, measuring its length with
// strlen first.
inline QString qs(const char *s)
{
    return QString::fromUtf8(s, qsizetype(std::strlen(s)));
}

// Integer of a whole text (surrounding white space allowed), or the fallback when it is not one.
qint64 toInt(const char *s, qint64 fallback)
{
    // Only space, tab, CR and LF count as white space, both before the sign and after the digits.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (space(*s))
        ++s;
    bool negative = false;
    if (*s == '-' || *s == '+')
        negative = *s++ == '-';
    if (*s < '0' || *s > '9')
        return fallback;
    qint64 v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        // Stops before v * 10 + 9 could pass the qint64 maximum; this bound also turns down a few
        // values just under the maximum, which then give the fallback.
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            return fallback;
        v = v * 10 + (*s - '0');
    }
    while (space(*s))
        ++s;
    // Anything left after the trailing white space, such as "12abc", makes the whole text invalid.
    if (*s)
        return fallback;
    return negative ? -v : v;
}

// Reads exactly len decimal digits starting at from; ok is false when the span runs past the end
// or holds a non-digit, and the return value is then 0.
int digits(std::string_view s, size_t from, size_t len, bool &ok)
{
    if (from + len > s.size()) {
        ok = false;
        return 0;
    }
    int v = 0;
    for (size_t i = from; i < from + len; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') {
            ok = false;
            return 0;
        }
        v = v * 10 + (c - '0');
    }
    ok = true;
    return v;
}

// Reads fixed positions: year 0–3, month 5–6, day 8–9, and when the text is longer than 16
// characters, hour 11–12, minute 14–15, second 17–18 and milliseconds 20–22; the separator
// characters between them are never checked.
TDateTime parseDate(std::string_view s)
{
    TDateParts p;
    bool okY, okM, okD;
    p.year = digits(s, 0, 4, okY);
    p.month = digits(s, 5, 2, okM);
    p.day = digits(s, 8, 2, okD);
    // A date without a valid year, month and day decodes to 0, which callers treat as "no date".
    if (!okY || !okM || !okD)
        return 0;
    // Seventeen or more characters means a time is present; hour and minute are then required,
    // while seconds and milliseconds quietly default to 0.
    if (s.size() > 16) {
        bool okH, okMin, ok;
        p.hour = digits(s, 11, 2, okH);
        p.minute = digits(s, 14, 2, okMin);
        if (!okH || !okMin)
            return 0;
        p.second = digits(s, 17, 2, ok);
        if (!ok)
            p.second = 0;
        p.msec = digits(s, 20, 3, ok);
        if (!ok)
            p.msec = 0;
    }
    TDateTime v = 0;
    // encodeDateTime decides whether the parts form a real date; out-of-range parts, such as month
    // 13, give 0 as well.
    return encodeDateTime(p, v) ? v : 0;
}

// A date child under its current name or its older one; 0 when absent or undecodable.
TDateTime readDate(const pugi::xml_node &parent, const char *name, const char *oldName)
{
    // The current name is tried first, so when both are present the older name is ignored.
    pugi::xml_node n = parent.child(name);
    if (!n && oldName)
        n = parent.child(oldName);
    return n ? parseDate(n.child_value()) : 0;
}

qint64 lineOfOffset(const QByteArray &buf, qint64 offset)
{
    // Clamping keeps a parse offset past the end of the buffer from reading beyond it.
    offset = std::clamp<qint64>(offset, 0, buf.size());
    return 1 + std::count(buf.constBegin(), buf.constBegin() + offset, '\n');
}

// The child elements of one bookmark, found in one pass.
struct TBookmarkNodes
{
    // A null node in any slot means that child was absent, and pugixml reads a null node's
    // child_value() as an empty string.
    pugi::xml_node title, comment, visits;
    pugi::xml_node dates[3]; // created, imported, visited; current names win over old ones
    // Same slot order as dates; storeBookmark falls back to these only when the current-name slot
    // is empty.
    pugi::xml_node oldDates[3];
    // Only the first tag and first aKW are kept; readBookmarkTags walks on from them through their
    // like-named siblings.
    pugi::xml_node firstTag, firstAKW;
};

TBookmarkNodes scanBookmark(const pugi::xml_node &b)
{
    TBookmarkNodes n;
    // Keeps the first occurrence, so repeated children such as a second title are ignored.
    auto take = [](pugi::xml_node &slot, const pugi::xml_node &node) {
        if (!slot)
            slot = node;
    };
    for (pugi::xml_node c = b.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element)
            continue;
        const char *nm = c.name();
        auto is = [nm](const char *name) { return std::strcmp(nm, name) == 0; };
        // Dispatching on the first letter keeps most elements to one or two strcmp calls; names
        // starting with any other letter are skipped.
        switch (nm[0]) {
        case 't':
            if (is("tag"))
                take(n.firstTag, c);
            else if (is("title"))
                take(n.title, c);
            break;
        case 'a':
            if (is("aKW"))
                take(n.firstAKW, c);
            else if (is("accessDate"))
                take(n.oldDates[2], c);
            break;
        case 'c':
            if (is("comment"))
                take(n.comment, c);
            else if (is("created"))
                take(n.dates[0], c);
            else if (is("createDate"))
                take(n.oldDates[0], c);
            break;
        case 'i':
            if (is("imported"))
                take(n.dates[1], c);
            else if (is("importDate"))
                take(n.oldDates[1], c);
            break;
        case 'v':
            if (is("visited"))
                take(n.dates[2], c);
            else if (is("visits"))
                take(n.visits, c);
            break;
        default:
            break;
        }
    }
    return n;
}

} // namespace

// One load: the file parsed in place, then header, tags, tag sets and bookmarks into the store.
class TXmlReader
{
public:
    // result is held by reference, so the error text and line written during parse() reach the
    // caller's TXmlLoadResult.
    TXmlReader(TDM &dm, bool replace, TId extraTag, TXmlLoadResult &result)
        : m_dm(dm)
        , m_replace(replace)
        , m_extraTag(extraTag)
        , m_result(result)
    { }

    TXmlLoadStatus run(const QString &fileName)
    {
        // Only a failure to open, read or parse the file gives ParseError.
        if (!parse(fileName))
            return TXmlLoadStatus::ParseError;
        // If the user turns down a foreign header, the call still reports Loaded, but nothing from
        // the file is read.
        if (!readHeader())
            return TXmlLoadStatus::Loaded;
        // Order matters: readTags fills tagIdMap, buildIdMap copies it into m_flatMap, and only
        // after that can readSets and readBookmarks translate file ids through mapId.
        readTags();
        buildIdMap();
        // Saved tag sets are read only when replacing, and only if the file has both a header and
        // a tags section whose ids they can refer to.
        if (m_replace && m_tagsSection && m_header)
            readSets();
        readBookmarks();
        return TXmlLoadStatus::Loaded;
    }

private:
    TDM &m_dm;
    const bool m_replace;
    const TId m_extraTag;
    TXmlLoadResult &m_result;
    // The parse is in place, so m_doc points into this buffer; it is declared before m_doc and is
    // therefore destroyed after it.
    QByteArray m_buf;
    pugi::xml_document m_doc;
    pugi::xml_node m_root, m_header, m_tagsSection;
    // A flat copy of the file id map for the usual small file ids; the store's hash serves the rest.
    std::vector<TId> m_flatMap;
    // The bookmark run: consecutive bookmarks with the same tags share the keyset lookup.
    TIdList m_tags, m_prevTags;
    // kNoId means no keyset has been made yet, so the first bookmark always asks the store for
    // one.
    TId m_prevKS = kNoId;
    // Set when the user cancels at an unknown-tag question; the bookmark loop stops before the
    // next bookmark.
    bool m_stop = false;

    bool parse(const QString &fileName)
    {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) {
            m_result.errorText = f.errorString();
            return false;
        }
        m_buf = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            m_result.errorText = f.errorString();
            return false;
        }
        f.close();
        // Parsing in place writes into m_buf instead of copying the text, so node strings are only
        // valid while m_buf is unchanged.
        const pugi::xml_parse_result pr = m_doc.load_buffer_inplace(m_buf.data(), size_t(m_buf.size()), kParseOptions);
        if (!pr) {
            m_result.errorLine = lineOfOffset(m_buf, pr.offset);
            m_result.errorText = u"%1 (line %2)"_s.arg(QString::fromUtf8(pr.description())).arg(m_result.errorLine);
            return false;
        }
        m_root = m_doc.document_element();
        return true;
    }

    // False when the header is not ours and the user declines to go on.
    bool readHeader()
    {
        m_header = m_root.child("header");
        // In replace mode the flag is set only by the element being present; its text is never
        // read.
        if (m_header && m_replace)
            m_dm.skip1000TagsWarning = bool(m_header.child("skip1000TagsWarning"));
        bool headerOk = false;
        if (m_header) {
            const pugi::xml_node title = m_header.child("title");
            if (title) {
                const QString t = qs(title.child_value());
                // The title is compared to the two accepted names without regard to case; any
                // other title, or none at all, leads to the question below.
                headerOk = t.compare(u"Zorbith data file"_s, Qt::CaseInsensitive) == 0
                    || t.compare(u"crannock data file"_s, Qt::CaseInsensitive) == 0;
            }
        }
        return headerOk || askOkCancel(u"qHeaderNotCrkTryAnyway"_s);
    }

    void readTags()
    {
        m_tagsSection = m_root.child("tags");
        // Older files name the section "keywords"; without either name, m_tagsSection stays null
        // and bookmark tags are later read as tag titles.
        if (!m_tagsSection)
            m_tagsSection = m_root.child("keywords");
        if (!m_tagsSection)
            return;
        // If at least one keyword element exists, only keyword elements are read; otherwise only
        // tag elements are.
        const char *tagName = m_tagsSection.child("keyword") ? "keyword" : "tag";
        qsizetype count = 0;
        for (pugi::xml_node t = m_tagsSection.child(tagName); t; t = t.next_sibling(tagName))
            ++count;
        // Counting first lets the store reserve room once: the existing slots, this file's tags
        // and one more.
        m_dm.reserveKWs(m_dm.countKWslots() + count + 1);
        for (pugi::xml_node t = m_tagsSection.child(tagName); t; t = t.next_sibling(tagName))
            readTag(t);
        if (count > 1000 && !m_dm.skip1000TagsWarning) {
            // Answering no sets the flag, so later loads skip this warning.
            if (!askYesNo(u"msgMoreThan1000Tags"_s, QString::number(count)))
                m_dm.skip1000TagsWarning = true;
        }
    }

    void readTag(const pugi::xml_node &t)
    {
        // A missing or non-numeric id gives -1, so the tag is still created but cannot be referred
        // to by id.
        const qint64 fileId = toInt(t.attribute("id").value(), -1);
        const pugi::xml_node titleNode = t.child("title");
        QString title = titleNode ? qs(titleNode.child_value()) : kNotFound;
        if (title.trimmed().isEmpty()) {
            showText1(u"msgInvalidTag"_s, title);
            title = kInvalidTag;
        }
        // Lookup is by trimmed title, so a file tag matching a tag already in the store, or two
        // file tags with the same title, share one id and are not created twice.
        TId id = m_dm.arrayLocateKWinKWs(title.trimmed());
        if (id == kNoId) {
            const bool recBin = t.child("isRecBinKW") || t.child("isRecBinTag");
            const bool top = bool(t.child("top"));
            const TDateTime created = readDate(t, "created", "createDate");
            const TDateTime imported = readDate(t, "imported", "importDate");
            const TDateTime assigned = readDate(t, "assigned", "assignDate");
            id = m_replace
                ? m_dm.newKW(title, top, recBin, created, imported, assigned, {})
                : m_dm.ImportNewKW(title, top, recBin, created, imported, assigned, {}, TImportOrigin::OwnFile);
        }
        // Only ids in 1..INT32_MAX are mapped; for example, id 0 or 3000000000 leaves the tag
        // unreachable from bookmarks and sets.
        if (fileId >= 1 && fileId <= std::numeric_limits<qint32>::max() && id != kNoId)
            m_dm.tagIdMap.insert(qint32(fileId), id);
    }

    void buildIdMap()
    {
        for (auto it = m_dm.tagIdMap.cbegin(); it != m_dm.tagIdMap.cend(); ++it) {
            // Keys under ten million go into the vector, indexed by file id with kNoId in the
            // gaps; keys 3 and 7, for example, give an eight-entry vector.
            if (it.key() < 10'000'000) {
                if (size_t(it.key()) >= m_flatMap.size())
                    m_flatMap.resize(size_t(it.key()) + 1, kNoId);
                m_flatMap[size_t(it.key())] = it.value();
            }
        }
    }

    TId mapId(const char *text) const
    {
        const qint64 fileId = toInt(text, -1);
        if (fileId < 1 || fileId > std::numeric_limits<qint32>::max())
            return kNoId;
        if (size_t(fileId) < m_flatMap.size())
            return m_flatMap[size_t(fileId)];
        // Every key below ten million is in the vector, so a small id past its end is simply
        // unknown; only larger ids need the hash lookup.
        return fileId < 10'000'000 ? kNoId : m_dm.tagIdMap.value(qint32(fileId), kNoId);
    }

    void readSets()
    {
        const TId bin = m_dm.recBinIDnoCreate();
        bool activeFound = false;
        for (pugi::xml_node el = m_header.child("filterSet"); el; el = el.next_sibling("filterSet")) {
            TtagZset set;
            set.kind = TZSKind::Filter;
            if (!readSet(el, set, bin))
                continue;
            // The set with the reserved active name becomes the current filter; an empty filter
            // set is loaded but not kept.
            if (set.name == kActiveFilterSetName) {
                m_dm.setAktFilterSet(set, false);
                activeFound = true;
            } else if (!set.rows.isEmpty()) {
                m_dm.savedFilterSets.append(set);
            }
        }
        for (pugi::xml_node el = m_header.child("assignSet"); el; el = el.next_sibling("assignSet")) {
            TtagZset set;
            set.kind = TZSKind::Assign;
            if (readSet(el, set, bin) && !set.rows.isEmpty())
                m_dm.savedAssignSets.append(set);
        }
        // Without an active set in the file, the current filter is reset to the empty set rather
        // than kept from before.
        if (!activeFound)
            m_dm.setAktFilterSet(m_dm.emptyTagSet, false);
    }

    // False (after telling the user) when the set names a tag the file does not hold.
    bool readSet(const pugi::xml_node &el, TtagZset &set, TId bin)
    {
        const pugi::xml_attribute title = el.attribute("title");
        set.name = title ? qs(title.value()) : u"(undefined)"_s;
        set.containsRecBinTag = false;
        bool ok = true;
        for (pugi::xml_node t = el.child("tag"); t; t = t.next_sibling("tag")) {
            TfilterZeile z;
            // Each plain tag child forms a one-tag row, in the Not group when AON is "NOT" and in
            // the And group otherwise.
            z.group = std::strcmp(t.attribute("AON").value(), "NOT") == 0 ? TFilterGroup::Not : TFilterGroup::And;
            const TId id = mapId(t.child_value());
            // Once one tag has failed, the later checks are skipped but rows are still built, so
            // the set stays fully formed until it is dropped.
            ok = ok && m_dm.checkKWinKWs(id);
            z.tags = {id};
            set.rows.append(z);
        }
        // Each SetItem becomes one Or row holding all of its tags.
        for (pugi::xml_node item = el.child("SetItem"); item; item = item.next_sibling("SetItem")) {
            TfilterZeile z;
            z.group = TFilterGroup::Or;
            for (pugi::xml_node t = item.child("tag"); t; t = t.next_sibling("tag")) {
                const TId id = mapId(t.child_value());
                ok = ok && m_dm.checkKWinKWs(id);
                z.tags.append(id);
            }
            set.rows.append(z);
        }
        // Normalising happens before the missing-tag check, although a set that fails is then
        // dropped by the callers.
        TDM::normalizeTZS(set, bin);
        if (!ok) {
            showText1(u"msgTagMissingForTagSet"_s, set.name);
            return false;
        }
        return true;
    }

    void readBookmarks()
    {
        const pugi::xml_node bmSection = m_root.child("bookmarks");
        if (!bmSection)
            return;
        qsizetype count = 0;
        for (pugi::xml_node b = bmSection.child("bookmark"); b; b = b.next_sibling("bookmark"))
            ++count;
        if (m_replace) {
            // When replacing, the store starts empty, so it reserves one slot per bookmark plus
            // one and about one keyset per ten bookmarks; 250 bookmarks reserve 251 and 27.
            m_dm.reserveBMs(count + 1);
            m_dm.reserveKSs(count / 10 + 2);
        } else {
            m_dm.reserveBMs(m_dm.countBMslots() + count + 1);
        }
        const TDateTime now = nowDate();
        TId k = 0;
        for (pugi::xml_node b = bmSection.child("bookmark"); b && !m_stop; b = b.next_sibling("bookmark")) {
            // The abort callback is checked only when importing, and only if one is set.
            if (!m_replace && m_dm.importAbortRequested && m_dm.importAbortRequested())
                break;
            // k numbers the bookmarks 1, 2, 3 in file order; in replace mode it is the slot each
            // one is stored in.
            ++k;
            const pugi::xml_attribute hrefAttr = b.attribute("href");
            const QString href = hrefAttr ? qs(hrefAttr.value()) : kNotFound;
            const TBookmarkNodes nodes = scanBookmark(b);
            readBookmarkTags(nodes, href, now);
            // keysetOfTags reads the m_tags that readBookmarkTags has just filled, so these two
            // calls must stay in this order.
            storeBookmark(k, keysetOfTags(), nodes, href);
        }
    }

    // The bookmark's tags into m_tags: ids mapped through the tags section, or (tags as text) titles.
    void readBookmarkTags(const TBookmarkNodes &nodes, const QString &href, TDateTime now)
    {
        m_tags.clear();
        // aKW children win whenever there is at least one; tag children are then ignored.
        const char *tagChild = nodes.firstAKW ? "aKW" : "tag";
        for (pugi::xml_node t = nodes.firstAKW ? nodes.firstAKW : nodes.firstTag; t; t = t.next_sibling(tagChild)) {
            if (m_tagsSection) {
                const TId id = mapId(t.child_value());
                if (id == kNoId) {
                    // After one cancel no further questions are asked; the rest of this bookmark's
                    // unknown tags are skipped and the loop ends after this bookmark is stored.
                    if (!m_stop && !askOkCancel(u"msgUnknownKWanBMinXML"_s, qs(t.child_value()).trimmed(), href))
                        m_stop = true;
                    continue;
                }
                m_tags.append(id);
            } else {
                // Without a tags section each child text is a tag title; ImportNewKW gives back an
                // existing or new tag, marked with today's import date.
                const TId id = m_dm.ImportNewKW(
                    qs(t.child_value()), false, false, 0, now, 0, u"createdOnImport"_s, TImportOrigin::OwnFile);
                if (id != kNoId)
                    m_tags.append(id);
            }
        }
        if (m_extraTag > 0)
            m_tags.append(m_extraTag);
    }

    TId keysetOfTags()
    {
        // Runs of bookmarks with equal tag lists reuse one keyset: three bookmarks in a row with
        // the same tags make one newKS call.
        if (m_prevKS != kNoId && m_tags == m_prevTags)
            return m_prevKS;
        m_prevKS = m_dm.newKS(m_tags);
        m_prevTags = m_tags;
        return m_prevKS;
    }

    void storeBookmark(TId k, TId ks, const TBookmarkNodes &nodes, const QString &href)
    {
        // A bookmark without a title element is titled with its address in brackets.
        const QString title = nodes.title ? qs(nodes.title.child_value()) : u"("_s + href + u")"_s;
        const QString comment = qs(nodes.comment.child_value());
        TDateTime dates[3];
        for (int i = 0; i < 3; ++i) {
            const pugi::xml_node &dn = nodes.dates[i] ? nodes.dates[i] : nodes.oldDates[i];
            dates[i] = dn ? parseDate(dn.child_value()) : 0;
        }
        const qint64 visits64 = nodes.visits ? toInt(nodes.visits.child_value(), 0) : 0;
        // Visit counts are clamped to 0..INT32_MAX, so a negative or non-numeric count is stored
        // as 0.
        const qint32 visits = qint32(std::clamp<qint64>(visits64, 0, std::numeric_limits<qint32>::max()));
        if (!m_replace) {
            m_dm.ImportNewBM(ks, title, href, comment, dates[0], dates[1], dates[2], visits);
            return;
        }
        // When replacing, a slot that is already taken keeps its existing bookmark and the one
        // from the file is dropped.
        if (m_dm.checkBMinBMs(k)) // a bookmark of this slot exists already (cannot happen after a reset)
            return;
        m_dm.newBM(k, ks, title, href, comment, dates[0], dates[1], dates[2], visits);
    }
};

TXmlLoadResult TDM::xmlLoadData(bool replace, const QString &fileName, TId extraTag)
{
    TXmlLoadResult result;
    // A missing path, or a directory, is reported before anything in the store is touched.
    if (!QFileInfo(fileName).isFile()) {
        showText1(u"msgDateiNotFound"_s, fileName);
        result.status = TXmlLoadStatus::NotFound;
        return result;
    }
    // Replacing clears the whole store before the file is read, so an error while parsing leaves
    // it empty.
    if (replace)
        DatenTabulaRasa();
    // Cleared on every load so that file ids from an earlier file cannot map tags in this one.
    tagIdMap.clear();
    // A fresh store gets its address index after loading, not entry by entry.
    if (replace && countActiveBMs() == 0)
        m_urlIndexStale = true;
    result.status = TXmlReader(*this, replace, extraTag, result).run(fileName);
    // The array lengths are reset after every load, whatever status the reader returned.
    resetLengthDBarrayKSs();
    resetLengthDBarrayBMs();
    return result;
}

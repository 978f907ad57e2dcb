// Filter engine, second half: the search text, the text and date tests, the bookmark runs, the
// same-domain search and the search over all bookmarks of the Properties tab.
//
// Matching lower-cases (case-folds) both sides of every test. Here the folded texts of every
// bookmark and tag are cached and the folded words are made once per run, which gives the same result: the
// folded text is a pure function of the text, and a cache entry is used only while the record still holds the
// very string it was made from (the entry shares it, so any write to the record's string detaches it).

#include "store/crkDB.h"

#include "base/zbtAddress.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace {
// Same string data: a shared (hence unchanged) copy of the string the entry was made from.
inline bool sameString(const QString &a, const QString &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

inline bool isWordStartSeparator(char32_t c)
{
    return QChar::isSpace(c) || QChar::isPunct(c);
}

// First occurrence of word in text (word not empty): the same result as QStringView::indexOf.
// Words of two or more characters: candidate starts are those where both the first and the last character of
// the word match, tested eight positions at a time with SSE2, then the middle is compared (the "generic SIMD"
// substring search). Far fewer false candidates than a scan for the first character alone.
qsizetype findFirst(QStringView text, QStringView word)
{
    const qsizetype n = word.size();
    const qsizetype last = text.size() - n; // last possible start
    if (last < 0)
        return -1;
    if (n == 1)
        return text.indexOf(word.front());
    const char16_t *const t = text.utf16();
    const char16_t *const w = word.utf16();
    const size_t midBytes = size_t(n - 2) * sizeof(char16_t);
    qsizetype i = 0;
#if defined(__SSE2__)
    if (last + 1 >= 8) {
        const __m128i firstV = _mm_set1_epi16(short(w[0]));
        const __m128i lastV = _mm_set1_epi16(short(w[n - 1]));
        // Candidates at block..block+7; lanes below skipLanes were checked by the block before.
        auto block = [&](qsizetype at0, int skipLanes) -> qsizetype {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + at0));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(t + at0 + n - 1));
            unsigned mask
                = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, firstV), _mm_cmpeq_epi16(b, lastV))));
            mask &= ~((1u << (2 * skipLanes)) - 1u);
            while (mask) {
                const int bit = std::countr_zero(mask);
                const qsizetype at = at0 + bit / 2;
                if (std::memcmp(t + at + 1, w + 1, midBytes) == 0)
                    return at;
                mask &= ~(3u << bit);
            }
            return -1;
        };
        for (; i + 8 <= last + 1; i += 8) {
            const qsizetype at = block(i, 0);
            if (at >= 0)
                return at;
        }
        // The rest as one block that overlaps the last one.
        if (i <= last)
            return block(last - 7, int(i - (last - 7)));
        return -1;
    }
#endif
    for (; i <= last; ++i)
        if (t[i] == w[0] && t[i + n - 1] == w[n - 1] && std::memcmp(t + i + 1, w + 1, midBytes) == 0)
            return i;
    return -1;
}

enum : quint8 { kKsActive = 1, kKsPass = 2, kKsAssoc = 4, kKsWanted = 8 };
} // namespace

// ---- case-folded text cache ------------------------------------------------------------------

const TDM::TBMfold &TDM::bmFold(TId bm)
{
    if (m_bmFold.size() <= size_t(bm))
        m_bmFold.resize(m_bms.size());
    TBMfold &e = m_bmFold[size_t(bm)];
    const TBMarrayData &r = m_bms[size_t(bm)];
    if (e.valid && sameString(e.srcTitle, r.title) && sameString(e.srcUrl, r.url)
        && sameString(e.srcComment, r.comment))
        return e;
    e.srcTitle = r.title;
    e.srcUrl = r.url;
    e.srcComment = r.comment;
    e.title = r.title.toCaseFolded();
    e.url = r.url.toCaseFolded();
    e.comment = r.comment.toCaseFolded();
    e.valid = true;
    return e;
}

const QString &TDM::kwFold(TId kw)
{
    if (m_kwFold.size() <= size_t(kw))
        m_kwFold.resize(m_kws.size());
    TKWfold &e = m_kwFold[size_t(kw)];
    const QString &title = m_kws[size_t(kw)].title;
    if (!e.valid || !sameString(e.src, title)) {
        e.src = title;
        e.title = title.toCaseFolded();
        e.valid = true;
    }
    return e.title;
}

const TDM::THostFold &TDM::bmHost(TId bm)
{
    if (m_bmHost.size() <= size_t(bm))
        m_bmHost.resize(m_bms.size());
    THostFold &e = m_bmHost[size_t(bm)];
    const QString &url = m_bms[size_t(bm)].url;
    if (!e.valid || !sameString(e.srcUrl, url)) {
        const TAddressParts p = splitAddress(url);
        e.srcUrl = url;
        e.host = p.host;
        e.domain = p.domain;
        e.valid = true;
    }
    return e;
}

void TDM::invalidateBMfold(TId bm)
{
    if (bm >= 0 && size_t(bm) < m_bmFold.size())
        m_bmFold[size_t(bm)] = TBMfold {};
    if (bm >= 0 && size_t(bm) < m_bmHost.size())
        m_bmHost[size_t(bm)] = THostFold {};
}

void TDM::invalidateKWfold(TId kw)
{
    if (kw >= 0 && size_t(kw) < m_kwFold.size())
        m_kwFold[size_t(kw)] = TKWfold {};
}

void TDM::clearFilterCaches()
{
    m_bmFold = {};
    m_kwFold = {};
    m_bmHost = {};
    m_ksFlags = {};
    m_ksWordHits = {};
    m_ksBmCount = {};
    m_ksFiltered = {};
    m_ksAssoc = {};
}

void TDM::prepareTextCache()
{
    m_bmFold.resize(m_bms.size());
    m_kwFold.resize(m_kws.size());
    for (size_t bm = 1; bm < m_bms.size(); ++bm)
        if (m_bms[bm].active)
            bmFold(TId(bm));
    for (size_t kw = 1; kw < m_kws.size(); ++kw)
        if (m_kws[kw].active)
            kwFold(TId(kw));
}

void TDM::setBMtitle(TId bm, const QString &title)
{
    m_bms[size_t(bm)].title = title;
    invalidateBMfold(bm);
}

void TDM::setBMcomment(TId bm, const QString &comment)
{
    m_bms[size_t(bm)].comment = comment;
    invalidateBMfold(bm);
}

// ---- search text ----------------------------------------------------------------------------

void TDM::FilterText2List()
{
    TSearchState &s = searchState;
    s.words.clear();
    QString text = s.filterText;
    if (text.isEmpty())
        return;
    if (text.startsWith(u'"')) {
        // A phrase: the rest of the text as it is, blanks and a closing quote included.
        s.words << text.mid(1);
        return;
    }
    if ((s.wordsOnlyChecked || s.wordsOnlyOffByStars) && text.contains(u"**"_s)) {
        text.remove(u"**"_s);
        s.wordsOnly = false;
        s.wordsOnlyChecked = false;
        s.wordsOnlyEnabled = false;
        s.wordsOnlyOffByStars = true;
    } else {
        if (s.wordsOnlyOffByStars) {
            s.wordsOnlyChecked = true;
            s.wordsOnlyOffByStars = false;
        }
        s.wordsOnlyEnabled = true;
        s.wordsOnly = s.wordsOnlyChecked;
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u' ' || c == u'+') {
            if (i > start)
                s.words << text.mid(start, i - start);
            start = i + 1;
        }
    }
    if (start < text.size())
        s.words << text.mid(start);
}

// ---- text and date tests --------------------------------------------------------------------

bool TDM::matchFoldedWord(QStringView foldedText, QStringView foldedWord, bool wordsOnly)
{
    // An empty word (the phrase of a lone double quote) is found nowhere, as with Pos('', s) = 0.
    if (foldedWord.isEmpty())
        return false;
    const qsizetype p = findFirst(foldedText, foldedWord);
    if (p < 0)
        return false;
    if (!wordsOnly || p == 0)
        return true;
    // Only the first occurrence is checked for a word start.
    char32_t c = foldedText[p - 1].unicode();
    if (QChar::isLowSurrogate(c) && p >= 2 && foldedText[p - 2].isHighSurrogate())
        c = QChar::surrogateToUcs4(foldedText[p - 2], foldedText[p - 1]);
    return isWordStartSeparator(c);
}

TDM::TTextRun TDM::makeTextRun() const
{
    TTextRun run;
    const TSearchState &s = searchState;
    run.words.reserve(s.words.size());
    for (const QString &w : s.words)
        run.words << w.toCaseFolded();
    run.inDescr = s.searchInDescr;
    run.inURL = s.searchInURL;
    run.inComment = s.searchInComment;
    run.inTags = s.searchInTags;
    run.wordsOnly = s.wordsOnly;
    return run;
}

bool TDM::ksTagsMatchWord(TId ks, QStringView word, bool wordsOnly)
{
    if (!checkKSinKSs(ks))
        return false; // a keyset that is not active has no tags (getKWsOfKS)
    for (TId t : std::as_const(m_ksTags[size_t(ks)]))
        if (t >= 1 && size_t(t) < m_kws.size() && matchFoldedWord(kwFold(t), word, wordsOnly))
            return true;
    return false;
}

void TDM::buildKSwordHits(const TTextRun &run, const std::vector<quint8> &ksFlags, std::vector<quint8> &out)
{
    const size_t nWords = size_t(run.words.size());
    out.assign(ksFlags.size() * nWords, 0);
    // Per tag and word first (there are far fewer tags than keysets), then to the keysets holding each matching
    // tag through the tagKeysets rows (invariant 5: a tag's row lists every active keyset that holds it; a cell
    // is used only when that keyset really holds the tag).
    for (size_t t = 1; t < m_kws.size(); ++t) {
        if (!m_kws[t].active)
            continue;
        const QString &title = kwFold(TId(t));
        for (size_t w = 0; w < nWords; ++w) {
            if (!matchFoldedWord(title, run.words[qsizetype(w)], run.wordsOnly))
                continue;
            for (TId ks : tagKeysetsRow(TId(t))) {
                if (ks < 1 || size_t(ks) >= ksFlags.size() || !(ksFlags[size_t(ks)] & kKsWanted))
                    continue;
                const TIdList &tags = m_ksTags[size_t(ks)];
                if (std::binary_search(tags.cbegin(), tags.cend(), TId(t)))
                    out[size_t(ks) * nWords + w] = 1;
            }
        }
    }
}

bool TDM::textRunMatches(const TTextRun &run, TId bm, const std::vector<quint8> *ksWordHits)
{
    if (run.empty())
        return true;
    const TBMfold &f = bmFold(bm);
    const TId ks = m_bms[size_t(bm)].keysetID;
    const qsizetype nWords = run.words.size();
    for (qsizetype w = 0; w < nWords; ++w) {
        const QString &word = run.words[w];
        const bool hit = (run.inDescr && matchFoldedWord(f.title, word, run.wordsOnly))
            || (run.inURL && matchFoldedWord(f.url, word, run.wordsOnly))
            || (run.inComment && matchFoldedWord(f.comment, word, run.wordsOnly))
            || (run.inTags
                && (ksWordHits && ks >= 1 && size_t(ks) * size_t(nWords) < ksWordHits->size()
                        ? (*ksWordHits)[size_t(ks) * size_t(nWords) + size_t(w)] != 0
                        : ksTagsMatchWord(ks, word, run.wordsOnly)));
        if (!hit)
            return false;
    }
    return true;
}

bool TDM::checkBMtexts(TId bm)
{
    return textRunMatches(makeTextRun(), bm, nullptr);
}

bool TDM::checkBMdates(TId bm) const
{
    const TSearchState &s = searchState;
    if (!s.dateFilterOn)
        return true;
    const TBMarrayData &r = m_bms[size_t(bm)];
    bool result = false;
    switch (s.dateKind) {
    case int(TSearchDateKind::Created):
        result = r.created >= s.dateLimit;
        break;
    case int(TSearchDateKind::Imported):
        result = r.imported >= s.dateLimit;
        break;
    case int(TSearchDateKind::Visited):
        result = r.visited >= s.dateLimit;
        break;
    default:
        result = false;
        break;
    }
    return s.dateInvert ? !result : result;
}

bool TDM::checkBMtextDates(TId bm, bool withDates)
{
    return checkBMtexts(bm) && (!withDates || checkBMdates(bm));
}

// ---- bookmark runs --------------------------------------------------------------------------

int TDM::filterDBarrayBMs(bool withDates)
{
    // The keyset flags and counters live in small dense arrays during the run (one random access per
    // bookmark stays in cache) and are written to the records at the end.
    const size_t nKS = m_kss.size();
    m_ksFlags.assign(nKS, 0);
    m_ksBmCount.assign(nKS, 0);
    m_ksFiltered.assign(nKS, 0);
    m_ksAssoc.assign(nKS, 0);
    for (size_t ks = 1; ks < nKS; ++ks) {
        const TKSarrayData &r = m_kss[ks];
        if (!r.active)
            continue;
        quint8 f = kKsActive;
        if (r.passesTagFilter)
            f |= kKsPass;
        if (r.assocPass)
            f |= kKsAssoc;
        if (f & (kKsPass | kKsAssoc))
            f |= kKsWanted;
        m_ksFlags[ks] = f;
    }

    const TTextRun run = makeTextRun();
    const bool textOn = !run.empty();
    const bool datesOn = withDates && searchState.dateFilterOn;
    const std::vector<quint8> *hits = nullptr;
    if (textOn && run.inTags) {
        buildKSwordHits(run, m_ksFlags, m_ksWordHits);
        hits = &m_ksWordHits;
    }
    if (textOn && m_bmFold.size() < m_bms.size())
        m_bmFold.resize(m_bms.size());

    int passing = 0;
    const size_t nBM = m_bms.size();
    // The result of one bookmark; passesFilter is written only when it changes, so a run that changes few
    // flags does not dirty every record.
    auto test = [&](size_t bm, const TBMarrayData &r) {
        if (!r.active)
            return false;
        const TId ks = r.keysetID;
        if (ks < 1 || size_t(ks) >= nKS)
            return false;
        const quint8 f = m_ksFlags[size_t(ks)];
        if (!(f & kKsActive))
            return false;
        ++m_ksBmCount[size_t(ks)];
        if (!(f & kKsWanted))
            return false;
        if (datesOn && !checkBMdates(TId(bm)))
            return false;
        if (textOn && !textRunMatches(run, TId(bm), hits))
            return false;
        if (f & kKsAssoc)
            ++m_ksAssoc[size_t(ks)];
        if (!(f & kKsPass))
            return false;
        ++m_ksFiltered[size_t(ks)];
        ++passing;
        return true;
    };
    for (size_t bm = 1; bm < nBM; ++bm) {
        TBMarrayData &r = m_bms[bm];
        const bool pass = test(bm, r);
        if (r.passesFilter != pass)
            r.passesFilter = pass;
    }

    for (size_t ks = 0; ks < nKS; ++ks) {
        TKSarrayData &r = m_kss[ks];
        r.bmCount = m_ksBmCount[ks];
        r.filteredCount = m_ksFiltered[ks];
        r.assocCount = m_ksAssoc[ks];
    }
    return passing;
}

int TDM::filterBMsBySameDomain(const QString &url, bool byDomain, QString &label)
{
    for (TKSarrayData &r : m_kss) {
        r.bmCount = 0;
        r.filteredCount = 0;
        r.sameDomainHit = false;
    }
    label.clear();
    const TAddressParts ref = splitAddress(url);
    const QString &refKey = byDomain ? ref.domain : ref.host;
    int hits = 0;
    for (size_t bm = 1; bm < m_bms.size(); ++bm) {
        TBMarrayData &r = m_bms[bm];
        if (!r.active)
            continue;
        r.sameDomainHit = false;
        const TId ks = r.keysetID;
        if (!checkKSinKSs(ks) || m_kss[size_t(ks)].inRecBin)
            continue;
        TKSarrayData &k = m_kss[size_t(ks)];
        ++k.bmCount;
        if (r.url.compare(url, Qt::CaseInsensitive) == 0)
            continue; // the bookmark itself
        const THostFold &h = bmHost(TId(bm));
        label = refKey;
        if ((byDomain ? h.domain : h.host).compare(refKey, Qt::CaseInsensitive) == 0) {
            m_bms[bm].sameDomainHit = true;
            k.sameDomainHit = true;
            ++k.filteredCount;
            ++hits;
        }
    }
    return hits;
}

int TDM::filterBMsForPropsDTF()
{
    const size_t nKS = m_kss.size();
    m_ksFlags.assign(nKS, 0);
    for (size_t ks = 0; ks < nKS; ++ks) {
        TKSarrayData &r = m_kss[ks];
        r.bmCount = 0;
        r.filteredCount = 0;
        r.propsSearchHit = false;
        if (ks >= 1 && r.active && !r.inRecBin)
            m_ksFlags[ks] = kKsActive | kKsWanted;
    }
    const TTextRun run = makeTextRun();
    const std::vector<quint8> *hits = nullptr;
    if (!run.empty() && run.inTags) {
        buildKSwordHits(run, m_ksFlags, m_ksWordHits);
        hits = &m_ksWordHits;
    }
    int found = 0;
    for (size_t bm = 1; bm < m_bms.size(); ++bm) {
        TBMarrayData &r = m_bms[bm];
        if (!r.active)
            continue;
        r.propsSearchHit = false;
        const TId ks = r.keysetID;
        if (ks < 1 || size_t(ks) >= nKS || !(m_ksFlags[size_t(ks)] & kKsActive))
            continue;
        TKSarrayData &k = m_kss[size_t(ks)];
        ++k.bmCount;
        if (textRunMatches(run, TId(bm), hits)) {
            m_bms[bm].propsSearchHit = true;
            k.propsSearchHit = true;
            ++k.filteredCount;
            ++found;
        }
    }
    return found;
}

/*
 * Fills a store with tags, keysets and bookmarks, drawing every random choice from one
 * std::mt19937 seeded by the options, so the same count and seed give the same store as long as
 * the order of draws stays the same. Tags and keysets are picked through Zipf, an inverse-CDF
 * sampler, so a few are common and most are rare. words builds titles, comments and address paths
 * from a fixed vocabulary. generateDataFile builds such a store and saves it.
 */
#include "zbtGenerate.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <random>

using namespace Qt::StringLiterals;

namespace {
// Several entries hold non-ASCII letters, so generated titles, comments and tags carry UTF-8 text
// through the readers and writers.
const QStringList kWords = {u"news"_s, u"linux"_s, u"recipe"_s, u"travel"_s, u"music"_s, u"python"_s, u"qt"_s,
    u"design"_s, u"garden"_s, u"history"_s, u"science"_s, u"video"_s, u"tutorial"_s, u"review"_s, u"map"_s, u"café"_s,
    u"Müller"_s, u"señor"_s, u"日本"_s, u"données"_s, u"Straße"_s, u"кошка"_s, u"blog"_s, u"shop"_s, u"paper"_s,
    u"database"_s, u"weather"_s, u"football"_s, u"jazz"_s, u"opera"_s};
const QStringList kHosts = {u"example.org"_s, u"news.example.com"_s, u"wiki.example.net"_s, u"blog.example.io"_s,
    u"shop.example.de"_s, u"docs.example.dev"_s, u"forum.example.fr"_s, u"video.example.tv"_s};

// Inverse-CDF sampler of a Zipf-like distribution over [0, n).
class Zipf
{
public:
    // m_cdf[i] is the normalised running sum of the weights 1/(k+1)^s for k up to i; for n = 3 and
    // s = 1 the weights 1, 0.5 and 0.333 give 0.545, 0.818 and 1. An n below 1 still gets one
    // entry, so every draw then returns 0.
    Zipf(qsizetype n, double s)
    {
        m_cdf.resize(size_t(std::max<qsizetype>(n, 1)));
        double sum = 0;
        for (size_t i = 0; i < m_cdf.size(); ++i) {
            sum += 1.0 / std::pow(double(i + 1), s);
            m_cdf[i] = sum;
        }
        for (double &c : m_cdf)
            c /= sum;
    }
    // lower_bound finds the first entry not below u; in the example above u = 0.6 returns 1. u
    // lies in [0, 1) and the last entry is sum / sum, which is 1, so the result is always a valid
    // index.
    qsizetype operator()(std::mt19937 &rng) const
    {
        const double u = std::uniform_real_distribution<double>(0, 1)(rng);
        return qsizetype(std::lower_bound(m_cdf.begin(), m_cdf.end(), u) - m_cdf.begin());
    }

private:
    std::vector<double> m_cdf;
};

QString words(std::mt19937 &rng, int minLen, int maxLen)
{
    // Words are appended until the target length is reached, so the text can overshoot by one word
    // and its space; minLen must be at least 1 because s[0] is read afterwards.
    const int target = std::uniform_int_distribution<int>(minLen, maxLen)(rng);
    QString s;
    while (s.size() < target) {
        if (!s.isEmpty())
            s += u' ';
        s += kWords[std::uniform_int_distribution<qsizetype>(0, kWords.size() - 1)(rng)];
    }
    s[0] = s[0].toUpper();
    return s;
}
} // namespace

void generateStore(TDM &dm, const GenerateOptions &opt)
{
    std::mt19937 rng(opt.seed);
    const qsizetype n = std::max<qsizetype>(opt.bookmarks, 1);
    // At least 5 tags and 1 keyset, so tiny counts still give a usable store; 10000 bookmarks give
    // 500 tags and 2000 keysets.
    const qsizetype nTags = std::max<qsizetype>(n / 20, 5);
    const qsizetype nKeysets = std::max<qsizetype>(n / 5, 1);
    const TDateTime end = dateTimeFromQt(QDateTime(QDate(2026, 11, 30), QTime(12, 0)));
    const TDateTime begin = end - 3652;
    std::uniform_real_distribution<double> dates(begin, end);

    dm.reserveKWs(nTags + 1);
    for (qsizetype i = 0; i < nTags; ++i) {
        // Past the vocabulary the index is appended to keep titles distinct: tag 35 is titled
        // "python 35". The second argument is true for the first 20 tags only.
        const QString title = kWords[i % kWords.size()] + (i < kWords.size() ? QString() : u" %1"_s.arg(i));
        dm.newKW(title, i < 20, false, dates(rng), 0, dates(rng), {});
    }

    Zipf tagZipf(nTags, 1.0);
    std::vector<TId> keysets;
    keysets.reserve(size_t(nKeysets));
    std::uniform_int_distribution<int> tagCount(1, 5);
    // At most twice nKeysets tries; an id is kept only when the active keyset count rose with it,
    // so keysets holds each id once.
    for (qsizetype i = 0; i < nKeysets * 2 && qsizetype(keysets.size()) < nKeysets; ++i) {
        TIdList tags;
        const int k = tagCount(rng);
        for (int j = 0; j < k; ++j)
            tags << TId(tagZipf(rng) + 1);
        const qsizetype before = dm.countActiveKSs();
        const TId ks = dm.newKS(tags);
        if (dm.countActiveKSs() > before)
            keysets.push_back(ks);
    }
    // Rare lists past the popular ones so the keyset count comes near N/5.
    for (qsizetype i = 0; qsizetype(keysets.size()) < nKeysets && i < nKeysets * 4; ++i) {
        // Three tags spread by different strides; with 500 tags, i = 1 gives 2, 11 and 19.
        const TIdList tags {TId(i % nTags + 1), TId((i * 7 + 3) % nTags + 1), TId((i * 13 + 5) % nTags + 1)};
        const qsizetype before = dm.countActiveKSs();
        const TId ks = dm.newKS(tags);
        if (dm.countActiveKSs() > before)
            keysets.push_back(ks);
    }

    // Built from the ids actually kept, which may be fewer than nKeysets.
    Zipf ksZipf(qsizetype(keysets.size()), 0.7);
    dm.reserveBMs(n + 1);
    std::uniform_int_distribution<int> percent(0, 99);
    for (qsizetype i = 0; i < n; ++i) {
        // Every keyset gets a bookmark first, then the popular ones more.
        const TId ks = i < qsizetype(keysets.size()) ? keysets[size_t(i)] : keysets[size_t(ksZipf(rng))];
        // Hosts cycle by index through all eight entries of kHosts.
        const QString host = kHosts[i % kHosts.size()];
        // The trailing "/i" makes every address distinct even when the random path repeats.
        const QString url
            = u"https://"_s + host + u"/"_s + words(rng, 10, 60).replace(u' ', u'-').toLower() + u"/%1"_s.arg(i);
        // About 20% of bookmarks get a comment, 30% a second date equal to created, and 60% count
        // as visited, with a visit date capped at end and a number from 0 to 99.
        const QString comment = percent(rng) < 20 ? words(rng, 20, 200) : QString();
        const TDateTime created = dates(rng);
        const bool visited = percent(rng) < 60;
        dm.newBM(kNoId, ks, words(rng, 20, 80), url, comment, created, percent(rng) < 30 ? created : 0,
            visited ? std::min(end, created + 30) : 0, visited ? percent(rng) : 0);
    }
}

bool generateDataFile(const QString &path, const GenerateOptions &opt)
{
    TDM dm;
    generateStore(dm, opt);
    dm.skip1000TagsWarning = true;
    // The store exists only for this call; the save's ok field is the result.
    return dm.xmlSaveData(false, path).ok;
}

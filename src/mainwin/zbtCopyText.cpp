/*
 * Builds clipboard text from a list of bookmark ids, one entry per id in the given order. Each
 * entry is laid out by kind from the bookmark's fields; the full kind also adds its keyset's
 * section title. Separators go only between entries, so the text never ends with one.
 */
#include "mainwin/zbtCopyText.h"

#include "base/zbtText.h"

using namespace Qt::StringLiterals;

QString bmCopyText(TDM &dm, const TIdList &bookmarks, int kind)
{
    const QString crlf = u"\r\n"_s;
    const QString between = kind == ckURL ? crlf : crlf + crlf;
    QString out;
    for (qsizetype i = 0; i < bookmarks.size(); ++i) {
        const TId bm = bookmarks.at(i);
        if (dm.checkBMinBMs(bm)) {
            const TBMarrayData &r = dm.BM(bm);
            switch (kind) {
            case ckURL:
                out += r.url;
                break;
            case ckDescr:
                out += r.title;
                break;
            case ckDescrURL:
                out += r.title + crlf + r.url;
                break;
            default: {
                // The keyset's full section title, built now so that it is current.
                dm.buildSecTitel(r.keysetID);
                const TKSarrayData &ks = dm.KS(r.keysetID);
                out += r.title + crlf + r.url + crlf + getText(u"wordKommentar"_s) + u": "_s + r.comment + crlf
                    + getText(u"wordStichworte"_s) + u": "_s + ks.secTitleTop + ks.secTitleRest;
                break;
            }
            }
        }
        // This check sits outside the existence check, so a vanished bookmark still gets its
        // separator. Ids A, missing, C with kind ckURL give A CRLF CRLF C.
        if (i + 1 < bookmarks.size())
            out += between;
    }
    return out;
}

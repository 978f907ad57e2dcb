/*
 * Maps a help context number to a page and an anchor made of "hc" plus the number, by a linear
 * search of a fixed table.
 */
#include "app/zbtHelp.h"

using namespace Qt::StringLiterals;

THelpTopic helpTopic(int context)
{
    // Integer division drops the last digit, so control number 1105 becomes 110 and gives the
    // anchor "hc110" on the tag dialogs page.
    if (context > 1000)
        context /= 10;
    struct Row
    {
        int context;
        const char16_t *page;
    };
    static constexpr Row kPages[] = {
        {HelpContext::kMain, u"main.html"},
        {HelpContext::kFirstStart, u"firststart.html"},
        {HelpContext::kAccessTriangle, u"accesstriangle.html"},
        {HelpContext::kImport, u"import.html"},
        {HelpContext::kExport, u"import.html"},
        {HelpContext::kPreferences, u"preferences.html"},
        {HelpContext::kBookmarklets, u"bookmarklets.html"},
        {HelpContext::kTagProps, u"tagdialogs.html"},
        {HelpContext::kTagSetProps, u"tagdialogs.html"},
        {HelpContext::kSelectTags, u"tagdialogs.html"},
        {HelpContext::kBMprops, u"properties.html"},
        {HelpContext::kBrowserDetails, u"browserdetails.html"},
    };
    for (const Row &r : kPages) {
        if (r.context == context)
            return {QString::fromUtf16(r.page), u"hc"_s + QString::number(context)};
    }
    // Unknown numbers, kContents 0 among them, open the index page with no anchor.
    return {u"index.html"_s, {}};
}

/*
 * Routes every message and question through one replaceable sink, which by default logs the text.
 * Messages::show records each request in a bounded list, answers questions from the preset queue
 * while it lasts and otherwise asks the sink. The showText and ask helpers look the text up by key
 * before calling it.
 */
#include "base/crkMessages.h"

#include "base/zbtText.h"

#include <QDebug>

namespace {
class LogSink final : public IMessageSink
{
public:
    TMsgAnswer show(const TMsgRequest &r) override
    {
        qInfo().noquote() << "Zorbith:" << r.text;
        // Plain and OK/Cancel boxes both get Ok and a yes/no question gets Yes, so isPositive
        // always sees the positive answer.
        return r.buttons == TMsgButtons::YesNo ? TMsgAnswer::Yes : TMsgAnswer::Ok;
    }
};

LogSink g_logSink;
IMessageSink *g_sink = &g_logSink;
QList<TMsgAnswer> g_preset;
QList<TMsgRequest> g_shown;
// Requests past the thousandth since the last takeShown are still shown but no longer recorded.
constexpr qsizetype kMaxShown = 1000;
} // namespace

namespace Messages {
void setSink(IMessageSink *s)
{
    g_sink = s ? s : &g_logSink;
}

IMessageSink *sink()
{
    return g_sink;
}

void presetAnswers(const QList<TMsgAnswer> &answers)
{
    g_preset = answers;
}

void clearPresetAnswers()
{
    g_preset.clear();
}

QList<TMsgRequest> takeShown()
{
    return std::exchange(g_shown, {});
}

bool isPositive(TMsgAnswer a)
{
    return a == TMsgAnswer::Ok || a == TMsgAnswer::Yes;
}

TMsgAnswer show(const QString &key, const QString &text, TMsgButtons buttons)
{
    const TMsgRequest r {key, text, buttons};
    if (g_shown.size() < kMaxShown)
        g_shown.append(r);
    // Preset answers serve only questions. A plain OK message always reaches the sink, and it is
    // recorded above either way.
    if (buttons != TMsgButtons::Ok && !g_preset.isEmpty())
        return g_preset.takeFirst();
    return g_sink->show(r);
}
} // namespace Messages

void showText(const QString &key)
{
    Messages::show(key, getText(key), TMsgButtons::Ok);
}

void showText1(const QString &key, const QString &p1)
{
    Messages::show(key, getText1(key, p1), TMsgButtons::Ok);
}

void showText2(const QString &key, const QString &p1, const QString &p2)
{
    Messages::show(key, getText2(key, p1, p2), TMsgButtons::Ok);
}

bool askYesNo(const QString &key, const QString &p1, const QString &p2)
{
    return Messages::isPositive(Messages::show(key, getText2(key, p1, p2), TMsgButtons::YesNo));
}

bool askOkCancel(const QString &key, const QString &p1, const QString &p2)
{
    return Messages::isPositive(Messages::show(key, getText2(key, p1, p2), TMsgButtons::OkCancel));
}

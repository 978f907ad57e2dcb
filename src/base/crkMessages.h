#pragma once
// Every message box and question goes through here, so that the core shows nothing itself
// and tests can answer questions in advance.

#include <QList>
#include <QString>

enum class TMsgButtons { Ok, OkCancel, YesNo };
enum class TMsgAnswer { Ok, Cancel, Yes, No };

struct TMsgRequest
{
    QString key;
    QString text; // already looked up and substituted; plain text, never markup
    TMsgButtons buttons = TMsgButtons::Ok;
};

// What actually shows a message: a message box in the program, standard error in the tool, a log in tests.
class IMessageSink
{
public:
    virtual ~IMessageSink() = default;
    virtual TMsgAnswer show(const TMsgRequest &request) = 0;
};

namespace Messages {
// nullptr restores the default sink, which logs the text and gives the positive answer.
void setSink(IMessageSink *sink);
IMessageSink *sink();
// Test hook: the next questions get these answers, in order, without reaching the sink.
void presetAnswers(const QList<TMsgAnswer> &answers);
void clearPresetAnswers();
// The requests shown since the last call (kept for tests and diagnostics; bounded).
QList<TMsgRequest> takeShown();

TMsgAnswer show(const QString &key, const QString &text, TMsgButtons buttons);
bool isPositive(TMsgAnswer a);
} // namespace Messages

void showText(const QString &key);
void showText1(const QString &key, const QString &p1);
void showText2(const QString &key, const QString &p1, const QString &p2);
// Questions: true for the positive answer (Yes or OK).
bool askYesNo(const QString &key, const QString &p1 = {}, const QString &p2 = {});
bool askOkCancel(const QString &key, const QString &p1 = {}, const QString &p2 = {});

#pragma once
// The pzbt: command protocol as far as this layer goes: decoding a parameter, the second-instance
// rule, and the dispatch of pzbtAktionen with its results. The commands themselves (to, sm, sp) are
// handlers given by the windows that carry them out.

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

// Windows-1252 (the code page of the predecessor's files and of Windows parameters); also the fallback
// "system code page" where the system's own is UTF-8.
QString decodeWindows1252(QByteArrayView bytes);

// urlDecode: "%" and two hexadecimal digits become that byte; a "%" not followed by two hexadecimal digits is
// copied as it is; "+" becomes a space; the bytes are then read as UTF-8, or as Windows-1252 when they are
// not valid UTF-8.
QString urlDecode(const QString &text);
// decodeUtf8Percent: like urlDecode but "+" is kept. Used for every pzbt: parameter, from the own command line
// and from a second start, and for the title of a take-over command.
QString decodeUtf8Percent(const QString &text);

// Command results.
enum TPzbtResult : int { pzbtKeepMainWindow = 0, pzbtNoCommand = 1, pzbtShowMainWindow = 2 };

struct TPzbtHandlers
{
    std::function<void(const QString &command)> takeOver; // "<to"
    std::function<void(const QString &command)> showMain; // "<sm"
    std::function<void()> accessPopup; // "<sp": GlobalHotkey_AccPopupHotKey
};

// pzbtAktionen (command, without the "pzbt:" prefix): runs the command's handler and returns its result.
int pzbtAktionen(const QString &command, const TPzbtHandlers &handlers);

// What JvAppInstances1CmdLineReceived does with the parameters of a second start.
struct TCmdLineAction
{
    enum class Kind { Nothing, RunCommand, DropAndShow };
    Kind kind = Kind::Nothing;
    QString command; // RunCommand: text after the prefix
};
TCmdLineAction cmdLineReceivedAction(const QStringList &params, bool commandsAccepted);

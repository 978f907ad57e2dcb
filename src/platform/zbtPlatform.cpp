/*
 * Builds the real bundle of operating-system services. The browser services come from their own
 * factory, and every other member is a new system object.
 */
#include "platform/zbtPlatform.h"

TPlatform makeSystemPlatform()
{
    TPlatform p;
    p.instance = std::make_unique<LocalSingleInstance>();
    p.tray = std::make_unique<SystemTrayIcon>();
    p.signalHandler = std::make_unique<PosixTerminationSignals>();
    p.browserOs = makeSystemBrowserOs();
    p.processes = std::make_unique<SystemProcessRunner>();
    return p;
}

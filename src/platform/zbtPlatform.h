#pragma once
// The bundle of operating-system services the application form uses; main() builds the real one, tests a
// bundle of fakes.

#include "platform/zbtBrowserOs.h"
#include "platform/zbtSchemeHandler.h"
#include "platform/zbtSignals.h"
#include "platform/zbtSingleInstance.h"
#include "platform/zbtTray.h"

#include <memory>

struct TPlatform
{
    std::unique_ptr<ISingleInstance> instance;
    std::unique_ptr<ITrayIcon> tray;
    std::unique_ptr<ITerminationSignals> signalHandler;
    TBrowserOs browserOs; // processes, windows and starting browsers; empty members in tests that need none
    std::unique_ptr<IProcessRunner> processes; // desktop tools run by the program (xdg-mime)
};

TPlatform makeSystemPlatform();

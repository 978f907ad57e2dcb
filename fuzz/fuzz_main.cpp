// The libFuzzer entry point of one target (ZBT_FUZZ_TARGET names its function): a finding aborts.
#include "zbtFuzzTargets.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString why = ZbtFuzz::ZBT_FUZZ_TARGET(data, size);
    if (!why.isEmpty()) {
        std::fprintf(stderr, "finding: %s\n", qPrintable(why));
        std::abort();
    }
    return 0;
}

// One libFuzzer target: PELLUCINE_FUZZ_TARGET names the check it runs. An
// input that breaks the check's property stops the run like a crash, so
// libFuzzer keeps it under fuzz/crashes/<name>/.

#include "checks/checks.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
const fuzzcheck::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The application's folder (the colon path of a single name) comes from
    // the application object.
    static std::unique_ptr<QCoreApplication> app(new QCoreApplication(*argc, *argv));
    target = fuzzcheck::FindTarget(PELLUCINE_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no check named %s\n", PELLUCINE_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fuzzcheck::Finding finding
        = target->check(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!finding.empty()) {
        std::fprintf(stderr, "%s: %s\n", target->name, finding.c_str());
        std::abort();
    }
    return 0;
}

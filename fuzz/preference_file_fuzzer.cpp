// The preference file: what it reads, it writes back as text that reads as the same values.
#include "fuzz_support.h"
#include "platform/storage/preference_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietLog quiet;
    std::string problem;
    const PreferenceStore first = PreferenceStore::fromText(bytesOf(data, size), problem);
    if (!problem.empty()) return 0;
    const std::string written = first.text();
    const PreferenceStore second = PreferenceStore::fromText(written, problem);
    FUZZ_CHECK(problem.empty());
    FUZZ_CHECK(second.sameValues(first));
    FUZZ_CHECK(second.text() == written);
    return 0;
}

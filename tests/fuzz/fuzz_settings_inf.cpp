// libFuzzer target: any bytes as Config.inf; reading, loading and writing back must stay in bounds.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/config.h"

namespace {

std::string TempPath(const char* what) {
    return "/tmp/vumi_fuzz_inf_" + std::to_string(getpid()) + "_" + what;
}

void CheckStore(const VumiInf& inf) {
    if (inf.itemCount < 0 || inf.itemCount > VumiInf::kMaxItems) std::abort();
    if (inf.sectionCount < 1 || inf.sectionCount > VumiInf::kMaxSections) std::abort();
    if (std::memchr(inf.errorText, 0, sizeof inf.errorText) == nullptr) std::abort();
    for (int i = 0; i < inf.itemCount; ++i) {
        const VumiInfItem& item = inf.items[i];
        if (item.section < 0 || item.section >= inf.sectionCount) std::abort();
        if (!std::memchr(item.name, 0, sizeof item.name) || !std::memchr(item.value, 0, sizeof item.value)) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string in = TempPath("in.inf");
    static const std::string out = TempPath("out.inf");
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    VumiInf inf;
    if (!inf.Read(in.c_str())) std::abort();  // the file exists: Read takes it
    CheckStore(inf);
    if (!inf.Write(out.c_str())) return 0;

    VumiConfig config;
    config.Load(in.c_str());
    CheckStore(config);
    if (config.difficult < 0 || config.difficult > 5) std::abort();
    config.LoginNameToCodes();
    config.LoginNameToText();
    config.Store();
    CheckStore(config);
    config.Write(out.c_str());
    return 0;
}

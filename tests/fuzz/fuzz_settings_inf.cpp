// libFuzzer target: any bytes as Config.inf; reading, loading and writing back must stay in bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "settings/config.h"
#include "tests/fuzz/no_disk_flush.h"
#include "tests/support/temp_files.h"

namespace {

// Aborts unless the counts fit the arrays, at least one section exists, each item's section index
// is below sectionCount, and the error text, names and values end in a zero within their own
// arrays. Without that zero, code reading them as C strings would run past the end.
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

// Reads the same file twice, first as a bare store and then as a full configuration, checking the
// store after each stage that can change it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vumi_test::TempFile file(data, size, "vumi-fuzz-inf");
    const vumi_test::TempFolder folder("vumi-fuzz-inf");
    if (file.Path().empty() || folder.Path().empty()) return 0;
    const std::string& in = file.Path();
    const std::string out = (folder / "out.inf").string();

    VumiInf inf;
    if (!inf.Read(in.c_str())) std::abort();  // the file exists: Read takes it
    CheckStore(inf);
    // A failed write depends on the disk and not on the input, so it ends the run without an
    // abort.
    if (!inf.Write(out.c_str())) return 0;

    VumiConfig config;
    config.Load(in.c_str());
    CheckStore(config);
    if (config.difficult < 0 || config.difficult > 5) std::abort();
    // The login name goes to codes and back before Store, so the check that follows sees items
    // built from the converted name.
    config.LoginNameToCodes();
    config.LoginNameToText();
    config.Store();
    CheckStore(config);
    config.Write(out.c_str());
    return 0;
}

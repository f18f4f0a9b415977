// The pattern-name header: main-archive names global, the other archives' names in their own
// namespace, shared enemy names in pat_enemy, and the mistakes that would make a name lie refused.
#include <gtest/gtest.h>

#include <stdexcept>

#include "assets/names/pattern_names.h"

namespace {

using assets::art::ArchiveCatalogue;
using assets::art::CatalogueEntry;
using assets::names::PatternNamesHeader;

// An empty name stands for a row that is catalogued but gets no constant.
CatalogueEntry Row(int first, int last, const char* name, const char* what = "a picture") {
    CatalogueEntry e;
    e.first = first;
    e.last = last;
    e.name = name;
    e.what = what;
    return e;
}

// The table's file name decides where the names go: "chaos.tsv" leads to pat_chaos, while
// "main.tsv" stays global. The count is fixed, so rows in these tests keep within 200 of first, as
// 1401 does from 1349.
ArchiveCatalogue Archive(const char* table, int first, std::vector<CatalogueEntry> entries) {
    ArchiveCatalogue a;
    a.table = table;
    a.first = first;
    a.count = 200;
    a.entries = std::move(entries);
    return a;
}

TEST(PatternNames, NamesEachRowByItsFirstNumberInItsArchivesNamespace) {
    const std::vector<ArchiveCatalogue> archives = {
        Archive("main.tsv", 0,
                {Row(45, 89, "kPatTextFont", "text font"), Row(90, 90, ""), Row(20, 20, "kPatEarly")}),
        Archive("chaos.tsv", 1349, {Row(1372, 1375, "kPatPodBody"), Row(1398, 1398, "kPatCore")}),
        Archive("title.tsv", 1349, {Row(1398, 1398, "kPatCore")}),  // the same name means another picture
    };
    // The shared row repeats the chaos archive's kPatPodBody at the same number, 1372, which is
    // allowed; the next test shows that another number is not.
    const std::string h = PatternNamesHeader(archives, {Row(1372, 1375, "kPatPodBody")});
    EXPECT_NE(h.find("constexpr int32_t kPatTextFont = 45;  // 45-89: text font\n"), std::string::npos) << h;
    // The rows were given as 45, 90, 20, so this order can only come from sorting.
    EXPECT_LT(h.find("kPatEarly = 20;"), h.find("kPatTextFont = 45;")) << "sorted by number";
    EXPECT_EQ(h.find("= 90;"), std::string::npos) << "an unnamed row gives no constant";
    const size_t chaos = h.find("namespace pat_chaos {"), title = h.find("namespace pat_title {");
    const size_t enemy = h.find("namespace pat_enemy {");
    // Fatal, because the searches below start from these positions.
    ASSERT_NE(chaos, std::string::npos);
    ASSERT_NE(title, std::string::npos);
    ASSERT_NE(enemy, std::string::npos);
    // The search starts at the namespace's opening, since kPatCore stands in two of them.
    EXPECT_NE(h.find("kPatCore = 1398;", chaos), std::string::npos);
    EXPECT_NE(h.find("kPatCore = 1398;", title), std::string::npos);
    EXPECT_NE(h.find("kPatPodBody = 1372;", enemy), std::string::npos);
    EXPECT_LT(h.find("kPatTextFont"), enemy) << "main-archive names stand outside every namespace";
}

TEST(PatternNames, RefusesNamesThatWouldMislead) {
    // A main archive with a single name, at 45, for the other names to clash with or not.
    const auto mainWith = [](const char* name) { return Archive("main.tsv", 0, {Row(45, 45, name)}); };
    struct Case {
        const char* why;
        std::vector<ArchiveCatalogue> archives;
        std::vector<CatalogueEntry> shared;
    };
    // A name inside a namespace hides the global one, so code there would get 1400 for kPatGlow
    // where 45 was meant. In the last case kPatFont clashes with nothing; the fault is kPatPodBody
    // standing for 1401 in one place and 1400 in the other.
    const Case cases[] = {
        {"a stage name hides a main-archive name",
         {mainWith("kPatGlow"), Archive("roam.tsv", 1349, {Row(1400, 1400, "kPatGlow")})},
         {}},
        {"a shared name hides a main-archive name", {mainWith("kPatGlow")}, {Row(1400, 1400, "kPatGlow")}},
        {"a stage row carries a shared name at another number",
         {mainWith("kPatFont"), Archive("roam.tsv", 1349, {Row(1401, 1401, "kPatPodBody")})},
         {Row(1400, 1400, "kPatPodBody")}},
    };
    for (const Case& c : cases)
        EXPECT_THROW(PatternNamesHeader(c.archives, c.shared), std::runtime_error) << c.why;
}

}  // namespace

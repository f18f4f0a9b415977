/*
 * Turns the catalogue rows into the text of a C++ header in two stages. PatternNamesHeader first
 * indexes the main archive's names and the shared names and checks the other rows against them,
 * then appends the constants: global ones, the shared namespace, and one namespace for each other
 * archive. A clash throws before any text is built, so the caller gets a whole header or none.
 */
#include "assets/names/pattern_names.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace assets::names {

namespace {

std::string Range(const art::CatalogueEntry& e) {
    return e.last == e.first ? std::to_string(e.first)
                             : std::to_string(e.first) + "-" + std::to_string(e.last);
}

// Takes the list by value, so sorting by first number leaves the caller's order alone. A row
// covering 5 to 8 gives a constant of 5 with "5-8" in its comment.
void AppendConstants(std::string& out, std::vector<const art::CatalogueEntry*> named,
                     const std::string& indent) {
    std::sort(named.begin(), named.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (const art::CatalogueEntry* e : named)
        out += indent + "constexpr int32_t " + e->name + " = " + std::to_string(e->first) + ";  // " +
               Range(*e) + ": " + e->what + "\n";
}

void AppendNamespace(std::string& out, const std::string& ns,
                     const std::vector<const art::CatalogueEntry*>& named) {
    // An archive without named rows gets no empty namespace.
    if (named.empty()) return;
    out += "\nnamespace " + ns + " {\n";
    AppendConstants(out, named, "");
    out += "}  // namespace " + ns + "\n";
}

// The pointers lead into `entries`, which must outlive the result and not be resized meanwhile.
std::vector<const art::CatalogueEntry*> Named(const std::vector<art::CatalogueEntry>& entries) {
    std::vector<const art::CatalogueEntry*> named;
    for (const art::CatalogueEntry& e : entries)
        if (!e.name.empty()) named.push_back(&e);
    return named;
}

}  // namespace

std::string NamespaceOf(const art::ArchiveCatalogue& archive) {
    // "stage1.tsv" gives pat_stage1; a table name without a dot is used whole.
    const std::string stem = archive.table.substr(0, archive.table.rfind('.'));
    return stem == "main" ? "" : "pat_" + stem;
}

std::string PatternNamesHeader(const std::vector<art::ArchiveCatalogue>& archives,
                               const std::vector<art::CatalogueEntry>& shared) {
    std::map<std::string, const art::CatalogueEntry*> global, sharedByName;
    // Collected from all archives before any check, so the main archive need not come first in the
    // list.
    for (const art::ArchiveCatalogue& a : archives)
        if (NamespaceOf(a).empty())
            for (const art::CatalogueEntry* e : Named(a.entries)) global[e->name] = e;
    for (const art::CatalogueEntry& e : shared) sharedByName[e.name] = &e;

    // Inside a namespace an unqualified name finds the inner constant first, so a repeated name
    // would silently mean another number there.
    const auto hidesGlobal = [&](const std::string& name, const std::string& where) {
        if (global.count(name))
            throw std::runtime_error(where + ": " + name + " hides the main archive's name");
    };
    for (const art::CatalogueEntry& e : shared)
        hidesGlobal(e.name, "shared names line " + std::to_string(e.line));
    for (const art::ArchiveCatalogue& a : archives) {
        if (NamespaceOf(a).empty()) continue;
        for (const art::CatalogueEntry* e : Named(a.entries)) {
            const std::string where = a.table + ":" + std::to_string(e->line);
            hidesGlobal(e->name, where);
            const auto s = sharedByName.find(e->name);
            // Only the first numbers must agree, since they become the constants; the ranges may
            // end differently.
            if (s != sharedByName.end() && s->second->first != e->first)
                throw std::runtime_error(where + ": " + e->name + " starts at " + std::to_string(e->first) +
                                         ", its shared name at " + std::to_string(s->second->first));
        }
    }

    std::string out =
        "#pragma once\n"
        "// Pattern numbers by name, written from assets/patterns/*.tsv at build time: edit the tables, not "
        "this.\n"
        "// The main archive's names are global; an archive loaded beside it has its numbers from 1349 on\n"
        "// in a namespace of its own, and pat_enemy names what the shared enemy code draws in any stage.\n"
        "#include <cstdint>\n\n";
    // The archives are walked twice so that the global constants precede every namespace, whatever
    // the order of the list.
    for (const art::ArchiveCatalogue& a : archives)
        if (NamespaceOf(a).empty()) AppendConstants(out, Named(a.entries), "");
    std::vector<const art::CatalogueEntry*> sharedNamed;
    // Unlike archive rows, shared rows are not filtered for empty names.
    for (const art::CatalogueEntry& e : shared) sharedNamed.push_back(&e);
    AppendNamespace(out, "pat_enemy", sharedNamed);
    for (const art::ArchiveCatalogue& a : archives)
        if (!NamespaceOf(a).empty()) AppendNamespace(out, NamespaceOf(a), Named(a.entries));
    return out;
}

}  // namespace assets::names

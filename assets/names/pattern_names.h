#pragma once
// The code's names for pattern numbers, written as a C++ header from the catalogue tables.
#include <string>
#include <vector>

#include "assets/builder/art_catalogue.h"

namespace assets::names {

// The namespace an archive's names go in: none for the main archive, pat_<table> for the others
// (their numbers from 1349 on mean another picture in each).
std::string NamespaceOf(const art::ArchiveCatalogue& archive);

// The header text: every named row as a constant of its first number. `shared` are the names of
// numbers that shared code draws in whichever stage archive is loaded (namespace pat_enemy); an
// archive row with such a name must start at the same number. Throws std::runtime_error on a
// namespaced name that hides a global one or on a shared name used at another number.
std::string PatternNamesHeader(const std::vector<art::ArchiveCatalogue>& archives,
                               const std::vector<art::CatalogueEntry>& shared);

}  // namespace assets::names

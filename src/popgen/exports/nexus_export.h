// The current layer as a NEXUS file: the taxa, the band matrix as a CHARACTERS or DATA block and,
// when the layer has one, its distance matrix; and the NEXUS file of the Hickory program, whose
// ALLELES block lists the individuals population by population (the groups of the first level).
#pragma once

#include <string>

#include "foundation/packed_matrix.h"
#include "popgen/data/dataset.h"

// presence, missing and absence are the symbols of the three cell codes. Asks which block and
// which data type to write (a question left unanswered writes nothing and returns false without
// an error), and whether to add the distance matrix. Taxon names are written with
// '_' for blanks and NEXUS punctuation (one warning lists them), and each row holds one symbol
// per locus without blanks between them, as NEXUS readers take a standard matrix. Distances that
// are not finite are written NaN, Inf or -Inf, as the distance report writes them; once the file is
// written, notFinite (when given) counts them, and stays zero without a DISTANCES block.
bool ExportNexus(TPopGenDataSet& ds, const std::string& fileName, char presence, char missing, char absence,
                 NonFiniteValues* notFinite = nullptr);

// Needs groups at the first level of the hierarchy. A member of a population that the current
// layer does not hold is left out, with one warning naming those members.
bool ExportHickory(TPopGenDataSet& ds, const std::string& fileName, char missing);

// Whether a NEXUS reader takes the character as part of an unquoted name.
bool IsNexusNameChar(char c);

// Reading back the code location of a run-time error report: the line addr2line names for it,
// and the line of a source file where a given text stands.
#pragma once

#include <string>

// "file:line" (the file's base name) that addr2line names in `program` for the location
// "SSSS:OOOO" of a report; empty when addr2line cannot be run.
std::string Addr2Line(const std::string& program, const std::string& location);

// The number of the first line of `path` that holds `needle`; 0 when none does.
int SourceLineOf(const std::string& path, const std::string& needle);

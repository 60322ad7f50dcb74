// "check": what a sysop wants to know before mail breaks, one finding a line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct Datas;
struct TSettings;

struct TFinding {
    std::string FileName; // empty when not known
    int Line = 0;         // 0 when not known
    std::string Text;
    // The tag of the area the finding is about, as its statement writes it; empty when the
    // finding is about no area statement.
    std::string Area;
};

// One EchoArea statement of the SqaFix configuration set.
struct TSqaFixStatement {
    std::string FileName;
    int Line = 0;
    std::string Tag; // as written
};

// Every EchoArea statement of the SqaFix set named by the settings, in file order. Throws
// TIoError when a file cannot be read.
std::vector<TSqaFixStatement> SqaFixStatements(const TSettings& settings);
// The same, handed to visit one by one (the file as named, the line, the tag as written).
void VisitSqaFixStatements(
    const TSettings& settings,
    const std::function<void(const std::string& file, int line, std::string_view tag)>& visit);

// The findings over the areas read into d (every area a row, the orphan marks computed) and
// over the configuration files themselves, which are read again here. Every file is named in
// the form SquishConfig has: absolute, or relative to the working folder. Throws TIoError when
// a file cannot be read.
std::vector<TFinding> CheckConfiguration(Datas& d, const TSettings& settings);

// "file:line: text", "file: text" or "text".
std::string FindingLine(const TFinding& finding);

// The SqaFix reader on any sqafix.cfg and include file "sqaecho.inc", after the Squish reader
// on squish.cfg, to which an EchoArea statement is added for every SqaFix tag: no crash, no
// error but an input/output one, every field within its values, the same table from a second
// reading.
#include "fuzzutil.h"

#include "config/sqafix.h"
#include "config/squish.h"
#include "platform/errors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> Files = {"squish.cfg", "sqafix.cfg", "sqaecho.inc"};
const std::vector<std::string> SquishSet = {"squish.cfg"};
const std::vector<std::string> SqaFixSet = {"sqafix.cfg", "sqaecho.inc"};

// Reads both sets; false when a file of them cannot be read (an include that is missing).
bool Read(Datas& d, const TSettings& settings) {
    TFuzzHost host(d);
    try {
        ReadSquishConfig(d, settings, host);
        ReadSqaFixConfig(d, settings, host);
        return true;
    } catch (const TIoError&) {
        return false;
    }
}

} // namespace

static int TestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input = DecodeInput(data, size, Files);
    // The SqaFix configuration is read only when it is in use.
    input.Settings.SqaFixPresent = true;
    input.Settings.Config.ParmaTosserCompatible = false;
    if (!IncludesStayInFolder(input, SquishSet, SqaFixSet)) {
        return -1;
    }
    AddSquishAreasForSqaFixTags(input, SqaFixSet);
    TWorkDir::Get().Place(input);

    Datas first;
    const bool read = Read(first, input.Settings);
    const std::string problem = TableProblem(first);
    if (!problem.empty()) {
        Broken("after reading: " + problem, input);
    }
    Datas second;
    if (Read(second, input.Settings) != read) {
        Broken("a second reading of the same files ended otherwise", input);
    }
    const std::string difference = TableDifference(first, second);
    if (!difference.empty()) {
        Broken("a second reading of the same files gave another table: " + difference, input);
    }
    return 0;
}

// Every input is read on its own: the node words of one are forgotten before the next, so that
// millions of inputs do not fill the table of words.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int result = TestOneInput(data, size);
    ForgetNodeWords();
    return result;
}

// The Squish reader on any squish.cfg and include file "areas.inc": no crash, no error but an
// input/output one, every field within its values, the same table from a second reading, and
// with ConvertShortAddressesToFull switched the same table but for the form of the nodes.
#include "fuzzutil.h"

#include "config/squish.h"
#include "platform/errors.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> SquishSet = {"squish.cfg", "areas.inc"};

// Reads the Squish set; false when a file of it cannot be read (an include that is missing).
bool Read(Datas& d, const TSettings& settings) {
    TFuzzHost host(d);
    try {
        ReadSquishConfig(d, settings, host);
        return true;
    } catch (const TIoError&) {
        return false;
    }
}

} // namespace

static int TestOneInput(const uint8_t* data, size_t size) {
    TFuzzInput input = DecodeInput(data, size, SquishSet);
    if (!IncludesStayInFolder(input, SquishSet, {})) {
        return -1;
    }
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
    // ConvertShortAddressesToFull changes the form nodes are held in, nothing else.
    TSettings other = input.Settings;
    other.Config.ConvertShortAddressesToFull = !other.Config.ConvertShortAddressesToFull;
    Datas converted;
    Read(converted, other);
    const std::string conversion = TableDifference(first, converted, false);
    if (!conversion.empty()) {
        Broken("reading with ConvertShortAddressesToFull switched gave another table: " +
                   conversion,
               input);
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

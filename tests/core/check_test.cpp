// The configuration check: which area each finding is about.
#include "config/check.h"

#include "areas/views.h"
#include "config/sqafix.h"
#include "config/squish.h"
#include "settings/settings.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CheckConfiguration, EachFindingNamesTheAreaOfItsStatement) {
    TTempDir dir;
    std::string words;
    for (int i = 0; i < 124; ++i) {
        words += " " + std::to_string(i + 1);
    }
    const std::string longPath = "/var/spool/fido/" + std::string(48, 'p'); // 64 characters
    const std::string sq = dir.Write("sq.cfg", "Address 2:5020/1\n"
                                               "EchoArea A /a -$ 2:5020/10 10 -u2:5020/11\n"
                                               "EchoArea B " +
                                                   longPath +
                                                   " -$mMANY 2:5020/2\n"
                                                   "EchoArea c /c -$" +
                                                   words + "\n; " + std::string(4094, 'x') +
                                                   "\n"
                                                   "EchoArea E /e -$\n");
    const std::string sf = dir.Write(
        "sf.cfg", "EchoArea a G 2:5020/12\nEchoArea B G\nEchoArea C G\nEchoArea D G\nEchoArea\n");
    TSettings settings;
    settings.Config.SquishConfig = sq;
    settings.Config.SqaFixConfig = sf;
    settings.SqaFixPresent = true;
    Datas d;
    TScriptedHost host;
    ReadSquishConfig(d, settings, host);
    ReadSqaFixConfig(d, settings, host);
    ShowAll(d);

    struct TExpected {
        std::string File;
        int Line;
        const char* Starts; // the finding's text begins so
        const char* Area;
    };
    const TExpected expected[] = {
        {sq, 3, "Area B: \"-$mMANY\"", "B"},                 // a reading notice
        {sq, 2, "area A: -u2:5020/11: an option word", "A"}, // the two readers disagree
        {sq, 3, "word of 64 characters", "B"},               // a line the tosser cuts
        {sq, 4, "line of 128 words", "C"},                   // the tag as the table holds it
        {sq, 5, "line of 4096 characters", ""},              // a comment: no area
        {sq, 2, "node 10 (2:5020/10) stands twice", "A"},    // about the area record
        {sq, 2, "update node 2:5020/11", "A"},               //
        {sq, 6, "orphaned echo E", "E"},                     //
        {sf, 4, "SqaFix statement for D", "D"},              // an area the table lacks
        {sf, 5, "SqaFix statement names no area", ""},       // no tag at all
        {sq, 6, "echo area E has no SqaFix", "E"},           //
    };
    const std::vector<TFinding> findings = CheckConfiguration(d, settings);
    ASSERT_EQ(findings.size(), std::size(expected));
    for (size_t i = 0; i < findings.size(); ++i) {
        SCOPED_TRACE(FindingLine(findings[i]));
        EXPECT_EQ(findings[i].FileName, expected[i].File);
        EXPECT_EQ(findings[i].Line, expected[i].Line);
        EXPECT_EQ(findings[i].Text.rfind(expected[i].Starts, 0), 0u);
        EXPECT_EQ(findings[i].Area, expected[i].Area);
    }
}

} // namespace

// A deterministic generator of large node configurations: a Squish configuration with its
// include files, the matching SqaFix configuration and an mvsetup.ini naming both. It feeds
// every benchmark and the round-trip tests of the readers and writers.
//
// What a set holds (all of it decided by TGenOptions and the seed alone, so the same options
// give the same bytes on every machine; only mvsetup.ini names the folder):
//
// Squish, main file "squish.cfg":
//   - comments, empty lines, a line of blanks, a line starting with blanks and a semicolon,
//     and ordinary statements the program leaves alone (Origin, Compress, Routing, ...);
//   - ADDRESS statements: the main address 2:5020/1 first, then points and AKAs
//     (2:5020/1.1, 2:50/1, 1:123/45), spread over three lines;
//   - NetArea NETMAIL, NetArea NETMAIL.AKA (with -p2:50/1), BadArea BAD_MSGS, DupeArea DUPES;
//   - one INCLUDE line per include file "echoN.cfg" (N from 1), named without a folder, except
//     the last include file when there are at least two: it is named by "echo1.cfg" instead
//     (an include file that includes another).
// Squish include files "echoN.cfg": the echo areas, in tag order, split evenly, with comment
// and empty lines between blocks. An echo statement is
//     EchoArea TAG PATH flags... links...
//   with flags of every kind the reader knows: -$ / -f / none, -$m -$s -$d with numbers,
//   -p (an AKA, always written first), -0 -s -h, -x -u -+ -y with full addresses, -$g and a
//   quoted -$n (ParmaTosser words), and unknown words (-q, -$x). Links follow the flags,
//   sorted, written short against the running reference the way the tosser reads them
//   ("123" after a link in the same net, "net/node" in the same zone, full otherwise, points
//   as "node.point", now and then a bare ".point" after its node). Every ContinueEvery-th area
//   is continued on a second statement with the same tag, whose first link is written in full.
// SqaFix, main file "sqafix.cfg" (comment characters "%" and ";"): comments of both kinds,
//   ordinary statements, DEFAULTAREAFLAGS +V -R +L0, and one INCLUDE of "sqaecho.cfg", which
//   holds one statement per echo area (a few areas have none, and a few statements name tags
//   the Squish configuration lacks):
//     EchoArea TAG GROUP "Description" +V|-V -R|+R -Ln|+Ln passive-links... other flags
//   descriptions sometimes missing, sometimes with CP866 letters; flags sometimes lower case
//   after the fourth word; passive links in full form.
// "mvsetup.ini": both configurations, SqaFixPresent 1, every key of the settings file with its
//   default value (CR LF line ends).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TGenOptions {
    uint32_t Seed = 1;
    int EchoAreas = 1000;   // echo areas of the Squish configuration
    int LinksPerArea = 10;  // links of each echo area (all its lines together)
    int IncludeFiles = 4;   // Squish include files holding the echo areas; 0: all in the main
    int ContinueEvery = 25; // every n-th echo area takes two statements; 0: never
    int NodePool = 400;     // distinct link addresses the areas draw from (>= LinksPerArea)
    bool SqaFix = true;     // write the SqaFix configuration too
    std::string LineEnd = "\r\n";
    bool MixLineEnds = false; // even-numbered include files use the other line end (LF / CR LF)
};

struct TGenResult {
    std::string Dir;
    std::string SquishConfig;             // path of the main Squish file
    std::vector<std::string> SquishFiles; // every Squish file, main first, in reading order
    std::string SqaFixConfig;             // empty without SqaFix
    std::vector<std::string> SqaFixFiles;
    std::string SettingsFile;          // path of mvsetup.ini
    std::vector<std::string> EchoTags; // the echo areas' tags in file order
    int SquishAreas = 0;               // area records the Squish reader makes (all types)
    uint64_t SquishBytes = 0;          // bytes of all Squish files
    uint64_t SqaFixBytes = 0;
    uint64_t TotalBytes = 0; // both sets and the settings file
};

// Writes a configuration set into the existing folder dir (files of the same names are
// replaced) and says what it wrote. Throws TIoError when a file cannot be written.
TGenResult GenerateConfigSet(const std::string& dir, const TGenOptions& options);

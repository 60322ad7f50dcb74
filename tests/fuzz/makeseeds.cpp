// Writes the first corpus of every fuzz target into OUTDIR/<target>/: each node of the fixture
// sets (tests/data), of the examples and a few small generated ones, under a few settings.
// Include files are gathered into the one include file a target has ("areas.inc",
// "sqaecho.inc"), named by the first INCLUDE line of the main file; the other INCLUDE lines
// are left out, so that no seed names a file outside its run's folder.
//
// Usage: fuzz_seeds OUTDIR
#include "fuzzutil.h"

#include "gen/generator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return s;
}

// The words of a line split at blanks and tabs, quotes dropped.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// A main file with its includes gathered: the main file's lines (the first INCLUDE line naming
// includeName, the others left out) and the lines of every file it includes, directly or not.
struct TFlat {
    std::string Main;
    std::string Include;
    std::string Inline; // the main file with its includes in place of its INCLUDE line
};

void Gather(const fs::path& file, const fs::path& mainDir, std::set<fs::path>& seen,
            std::string* out, std::string* includes, bool* named, const std::string& includeName) {
    const std::string text = ReadAll(file);
    std::vector<fs::path> queued;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(start, end - start);
        start = end;
        std::string bare = line;
        while (!bare.empty() && (bare.back() == '\n' || bare.back() == '\r')) {
            bare.pop_back();
        }
        const std::vector<std::string> words = Words(bare);
        if (words.size() >= 2 && Upper(words[0]) == "INCLUDE" && bare[0] != ';' && bare[0] != '%') {
            std::string name = words[1];
            std::replace(name.begin(), name.end(), '\\', '/');
            queued.push_back(fs::path(name).is_absolute() ? fs::path(name) : mainDir / name);
            if (out && !*named) {
                *named = true;
                *out += "Include " + includeName + line.substr(bare.size());
            }
            continue;
        }
        if (out) {
            *out += line;
        } else {
            *includes += line;
        }
    }
    for (const fs::path& inc : queued) {
        std::error_code ec;
        const fs::path canonical = fs::weakly_canonical(inc, ec);
        if (ec || !fs::is_regular_file(canonical) || !seen.insert(canonical).second) {
            continue;
        }
        Gather(canonical, mainDir, seen, nullptr, includes, named, includeName);
    }
}

TFlat Flatten(const fs::path& main, const std::string& includeName) {
    TFlat flat;
    std::set<fs::path> seen = {fs::weakly_canonical(main)};
    bool named = false;
    Gather(main, main.parent_path(), seen, &flat.Main, &flat.Include, &named, includeName);
    flat.Inline = flat.Main;
    const size_t at = flat.Inline.find("Include " + includeName);
    if (at != std::string::npos) {
        const size_t end = flat.Inline.find('\n', at);
        flat.Inline.replace(at, end == std::string::npos ? std::string::npos : end + 1 - at,
                            flat.Include);
    }
    return flat;
}

struct TNode {
    std::string Name;
    fs::path Squish;
    fs::path SqaFix; // empty: none
};

// Every folder of tests/data and examples that holds a squish.cfg (any letter case).
std::vector<TNode> FixtureNodes(const fs::path& source) {
    std::vector<TNode> nodes;
    for (const char* top : {"tests/data", "examples"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / top)) {
            if (!entry.is_regular_file() ||
                Upper(entry.path().filename().string()) != "SQUISH.CFG") {
                continue;
            }
            TNode node;
            node.Squish = entry.path();
            for (const auto& other : fs::directory_iterator(entry.path().parent_path())) {
                if (Upper(other.path().filename().string()) == "SQAFIX.CFG") {
                    node.SqaFix = other.path();
                }
            }
            std::string name = fs::relative(entry.path().parent_path(), source).string();
            std::replace(name.begin(), name.end(), '/', '-');
            node.Name = name;
            nodes.push_back(node);
        }
    }
    std::sort(nodes.begin(), nodes.end(),
              [](const TNode& a, const TNode& b) { return a.Name < b.Name; });
    return nodes;
}

struct TTarget {
    const char* Name;
    // which part each file of the target takes: 0 squish main, 1 sqafix main, 2 squish
    // includes, 3 sqafix includes, 4 squish main with its includes in place
    std::vector<int> Parts;
    std::vector<std::vector<uint8_t>> Headers;
};

void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::perror(file.c_str());
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const fs::path source = MORVANE_SOURCE_DIR;

    std::vector<TNode> nodes = FixtureNodes(source);
    // A few small generated nodes, with include files that include others and both line ends.
    const fs::path generated = out / "generated";
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        const fs::path dir = generated / std::to_string(seed);
        fs::create_directories(dir);
        TGenOptions options;
        options.Seed = seed;
        options.EchoAreas = 12;
        options.LinksPerArea = 5;
        options.NodePool = 20;
        options.IncludeFiles = static_cast<int>(seed % 3);
        options.ContinueEvery = 4;
        options.SqaFix = seed != 4;
        options.MixLineEnds = seed % 2 == 0;
        const TGenResult set = GenerateConfigSet(dir.string(), options);
        nodes.push_back({"generated-" + std::to_string(seed), set.SquishConfig,
                         set.SqaFixConfig.empty() ? fs::path() : fs::path(set.SqaFixConfig)});
    }

    // Settings bytes (see fuzzutil.h): byte 0 the switches, byte 1 the line limit, byte 2 the
    // backup extension.
    const std::vector<TTarget> targets = {
        {"squish_read", {0, 2}, {{0x00, 0, 0}, {0x01, 0, 0}, {0x02, 0, 0}, {0x03, 0, 0}}},
        {"sqafix_read", {4, 1, 3}, {{0x00, 0, 0}, {0x20, 0, 0}}},
        {"roundtrip",
         {0, 1, 2, 3},
         {{0x08, 11, 0},
          {0x0a, 8, 0},
          {0x0c, 11, 1},
          {0x0e, 5, 0},
          {0x18, 11, 0},
          {0x01, 11, 0},
          {0x05, 8, 0},
          {0x03, 2, 0},
          {0x28, 11, 0}}},
    };
    int written = 0;
    for (const TTarget& target : targets) {
        const fs::path dir = out / target.Name;
        fs::create_directories(dir);
        for (const TNode& node : nodes) {
            const TFlat squish = Flatten(node.Squish, "areas.inc");
            const TFlat sqafix =
                node.SqaFix.empty() ? TFlat() : Flatten(node.SqaFix, "sqaecho.inc");
            const std::string parts[5] = {squish.Main, sqafix.Main, squish.Include, sqafix.Include,
                                          squish.Inline};
            std::vector<std::string> files;
            for (int part : target.Parts) {
                files.push_back(parts[part]);
            }
            for (const std::vector<uint8_t>& header : target.Headers) {
                char suffix[16];
                std::snprintf(suffix, sizeof suffix, "-%02x%02x%02x", header[0], header[1],
                              header[2]);
                Write(dir / (node.Name + suffix), EncodeInput(header.data(), files));
                ++written;
            }
        }
    }
    fs::remove_all(generated);
    std::printf("%d seeds from %zu nodes in %s\n", written, nodes.size(), out.c_str());
    return 0;
}

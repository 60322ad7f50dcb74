/*
 * Support code for tests: a scripted host that logs the calls made to it, plus helpers for
 * temporary files, file size limits and area lookup. The host takes its answers from a queue
 * filled beforehand, and one shared log keeps the order across its methods. The folder and limit
 * types undo their setup in their destructors.
 */
#include "testutil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

bool TScriptedHost::Ask(const std::string& text) {
    Questions.push_back(text);
    Calls.push_back("Ask: " + text);
    // Running out of answers fails the test but still returns false, so the caller carries on.
    if (Answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return false;
    }
    bool answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void TScriptedHost::ShowError(const std::string& text) {
    Errors.push_back(text);
    Calls.push_back("ShowError: " + text);
}

void TScriptedHost::ShowInfo(const std::string& text) {
    Infos.push_back(text);
    Calls.push_back("ShowInfo: " + text);
}

void TScriptedHost::HideInfo() {
    Calls.push_back("HideInfo");
}

void TScriptedHost::ShowAll() {
    Calls.push_back("ShowAll");
    // Logged before the hook runs, so calls made inside it appear after "ShowAll".
    if (OnShowAll) {
        OnShowAll();
    }
}

void TScriptedHost::RefreshGrid() {
    Calls.push_back("RefreshGrid");
    if (OnRefreshGrid) {
        OnRefreshGrid();
    }
}

TTempDir::TTempDir() {
    std::string pattern = (fs::temp_directory_path() / "morvane-test-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot create a temporary folder";
    }
    Dir = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // Restores owner access a test may have removed; the error_code overloads keep the destructor
    // from throwing on filesystem errors.
    fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(Dir, ec);
}

std::string TTempDir::File(const std::string& name) const {
    return Dir + "/" + name;
}

std::string TTempDir::Write(const std::string& name, const std::string& content) const {
    std::string path = File(name);
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    EXPECT_TRUE(out.good()) << "cannot write " << path;
    return path;
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool FileExists(const std::string& path) {
    return fs::exists(path);
}

TFileSizeLimit::TFileSizeLimit(rlim_t bytes) {
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &Old), 0);
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of killing the
    // process.
    OldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = Old;
    // Only the soft limit changes, so the destructor can raise it again without privileges.
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

TFileSizeLimit::~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &Old);
    signal(SIGXFSZ, OldHandler);
}

TArea& FindArea(Datas& d, const std::string& tag) {
    for (const auto& area : d.AreaList) {
        if (area->Name == tag) {
            return *area;
        }
    }
    ADD_FAILURE() << "no area " << tag;
    // Static so the returned reference stays valid; reset on each miss to drop earlier edits.
    static TArea none;
    none = TArea();
    return none;
}

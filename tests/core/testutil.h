// Shared helpers of the core tests: a scripted host and a temporary folder.
#pragma once

#include "areas/datas.h"
#include "areas/host.h"

#include <sys/resource.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// Records every call; Ask answers from Answers in order (a question with no answer left
// fails the test and answers No).
class TScriptedHost : public THost {
public:
    bool Ask(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void ShowInfo(const std::string& text) override;
    void HideInfo() override;
    void ShowAll() override;
    void RefreshGrid() override;

    std::deque<bool> Answers;
    std::vector<std::string> Questions;
    std::vector<std::string> Errors;
    std::vector<std::string> Infos;
    std::vector<std::string> Calls; // every call in order: "Ask: ...", "ShowAll", ...
    // Called by ShowAll and RefreshGrid when set (a test wires them to the core list ops).
    std::function<void()> OnShowAll;
    std::function<void()> OnRefreshGrid;
};

// A fresh folder under the system's temporary folder, removed with its content at the end.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return Dir; }
    // Path of name inside the folder.
    std::string File(const std::string& name) const;
    // Writes content (bytes as given) to name inside the folder; returns its path.
    std::string Write(const std::string& name, const std::string& content) const;

private:
    std::string Dir;
};

// The whole content of a file as bytes; fails the test when it cannot be read.
std::string ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);

// While it lives, every write past the given number of bytes fails (EFBIG), for root as well:
// a way to make the real file system refuse a save where permission bits would not.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit Old{};
    void (*OldHandler)(int) = nullptr;
};

// The first area of AreaList named tag; fails the test (and gives a blank record) when there is
// none.
TArea& FindArea(Datas& d, const std::string& tag);

// The configuration line reader: walks a configuration file and every file it includes (each
// file once, however often it is named), and in rewrite mode writes the set anew without ever
// losing a byte: each new file goes to a temporary file beside its original; only when the
// whole set has been read and written does each file get its backup and its new content, and
// an error on the way leaves every original (and the set as a whole) as it was.
#pragma once

#include "config/ewords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TFileOps;

class TCfgFiles {
public:
    // New content of one file of a rewritten set.
    struct TOutput {
        std::string FileName;   // the file's own name, as opened
        std::string OldContent; // its bytes when read
        std::string NewContent; // its bytes as rewritten
    };

    // Opens fileName. rewrite 1: every file of the set is written anew, each first kept as a
    // backup (backupMode 0: name + backupExt; 1: extension replaced by backupExt). ops is the
    // file-operation seam; nullptr means the real file system.
    // Throws TIoError when the file cannot be opened, or when a backup name would equal the
    // file's own name (the rewrite is refused before anything is touched).
    TCfgFiles(const std::string& fileName, uint8_t rewrite, uint8_t backupMode,
              const std::string& backupExt, TFileOps* ops = nullptr);
    ~TCfgFiles();
    TCfgFiles(const TCfgFiles&) = delete;
    TCfgFiles& operator=(const TCfgFiles&) = delete;

    // The next line the caller must handle, without its line end; false once every file has
    // been read. In rewrite mode (unless Preview) the end of the last file commits the set;
    // a failure of the commit throws TIoError with every original and backup as before.
    bool ReadLine(std::string& line);
    // Rewrite mode: writes line with the line end the current file uses (LF when its first
    // line ends in LF alone, else CR LF; a file without any line end takes the main file's,
    // and CR LF when that has none either). Nothing once Finished. Whatever is written after
    // a copied last line that had no line end starts on a line of its own.
    void WriteLine(const std::string& line);
    // Rewrite mode: writes the line last returned by ReadLine exactly as it stood in the file,
    // its own line end (or none, on a last line without one) included.
    void CopyLine();

    // Rewrite mode with Preview: the old and new content of every file, in reading order,
    // once Finished (nothing is written to disk). Without Preview: the same after the commit.
    // Empty in read mode.
    const std::vector<TOutput>& Outputs() const;

    // Fields; callers may change them between construction and the first ReadLine, except
    // Rewrite, BackupMode and BackupExt, which the constructor fixes for the whole pass.
    std::string CurrentFile; // the file being read now, as named (also in rewrite mode)
    int CurrentLine = 0;     // 1-based number in CurrentFile of the line last returned
    std::string MainFile;
    uint8_t Rewrite = 0;
    bool Finished = false;
    bool SkipEmptyLines = true;
    bool SkipCommentLines = true;
    bool SkipIncludeLines = false;
    std::string CommentChars = ";";
    std::string Delimiters = " \t";
    std::string IncludeKeyword = "INCLUDE";
    bool IncludeFifo = true;
    Twords Words; // the split of the last include line recognised
    bool UpperCaseWords = false;
    bool KeepQuotes = false; // passed to the splitter for the include recognition
    uint8_t BackupMode = 1;
    std::string BackupExt;
    bool IgnoreIncludes = false;
    bool IncludeRelative = true;
    bool CopyEmptyLines = true;
    bool CopyCommentLines = true;
    bool Preview = false; // rewrite mode that touches no file: see Outputs()

    // Backup name of fileName under the given mode and extension. "/", "\" and ":" count as
    // folder separators.
    static std::string BackupName(const std::string& fileName, uint8_t backupMode,
                                  const std::string& backupExt);

private:
    // Opens fileName for reading (whole, into memory); false when the file was read before.
    bool OpenFile(const std::string& fileName);
    void QueueInclude(const std::string& fileName);
    bool NextFile();
    void CloseFile();
    bool IsIncludeLine(std::string_view line);

    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

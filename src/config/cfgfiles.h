// The configuration line reader: walks a configuration file and every file it includes (each
// file once, however often it is named), and in rewrite mode writes the set anew without ever
// losing a byte: each new file goes to a temporary file beside its original; only when the
// whole set has been read and written does each file get its backup and its new content, and
// an error on the way leaves every original (and the set as a whole) as it was.
#pragma once

#include "config/ewords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TFileOps;

// What a preview keeps of each file it rewrites.
enum class TPreviewKind : uint8_t {
    Full,        // the old and the new bytes (a difference to show, a save to write)
    CompareOnly, // only whether the new bytes differ from the old: no content at all
};

class TCfgFiles {
public:
    // New content of one file of a rewritten set.
    struct TOutput {
        std::string FileName;   // the file's own name, as opened
        std::string OldContent; // its bytes when read (empty when CompareOnly)
        std::string NewContent; // its bytes as rewritten (empty when CompareOnly)
        // A compare-only preview: the new bytes were compared with the old as they were
        // written, and neither is kept.
        bool CompareOnly = false;
        bool Differs = false; // CompareOnly: the new bytes differ from the old

        // The file gets new bytes. A file whose new bytes equal its old ones is neither
        // written nor backed up: its backup, if any, stays as it was.
        bool Rewritten() const { return CompareOnly ? Differs : NewContent != OldContent; }
    };

    // Opens fileName (read whole into memory in rewrite mode, else in blocks). rewrite 1: every
    // file of the set is written anew, each first kept as a backup (backupMode 0: name + backupExt;
    // 1: extension replaced by backupExt, see BackupName). ops is the file-operation seam (every
    // file operation of the pass goes through it, so a test can make any one fail); nullptr means
    // the real file system.
    // Throws TIoError when the file cannot be read, or when its backup name would be its own
    // name (the rewrite is refused before anything is touched).
    //
    // Rewrite mode on disk: a file reached through a symbolic link is written at the link's
    // target, its backup beside the target. Each file's new content goes to a temporary file
    // beside it when its last line has been read. When the last file ends, every file whose
    // bytes change (TOutput::Rewritten; the others are left alone) gets its backup (an older backup
    // replaced; a hard link where the file system allows, else a copy) and its new content, keeping
    // its permissions and, where allowed, its owner. A failure before that (a missing include, a
    // full disk, a file changed by another program since it was read, two files of the set with one
    // backup name) leaves every original and backup as it was; a failure during it puts back the
    // files already replaced. Either way no temporary file stays, and TIoError names the file and
    // the reason. Destroying an unfinished rewrite removes its temporary files and changes nothing.
    TCfgFiles(const std::string& fileName, uint8_t rewrite, uint8_t backupMode,
              const std::string& backupExt, TFileOps* ops = nullptr);
    ~TCfgFiles();
    TCfgFiles(const TCfgFiles&) = delete;
    TCfgFiles& operator=(const TCfgFiles&) = delete;

    // The next line the caller must handle, without its line end; false (and an empty line)
    // once every file has been read. Lines may end in CR LF, LF or CR. Include files are read
    // after the file naming them, in the order named (IncludeFifo), each file once: a file
    // named again, or including itself directly or through others, is not read again. A
    // missing include file throws TIoError when its turn comes. In rewrite mode (unless
    // Preview) the end of the last file commits the set (see the constructor). After an
    // error the pass is over: Finished is set and nothing of it is committed.
    bool ReadLine(std::string& line);
    // The same, the line viewed where the reader holds it: valid until the next ReadLine.
    bool ReadLine(std::string_view& line);
    // Rewrite mode: writes line with the line end the current file uses (LF when its first
    // line ends in LF alone, else CR LF; a file without any line end takes the main file's,
    // and CR LF when that has none either). The first line is the one the new file begins
    // with: when the lines before a copied line are left out, that line's end is the file's
    // from there on, as the next reading will find it. Nothing once Finished. Whatever is
    // written after a copied last line that had no line end starts on a line of its own.
    void WriteLine(std::string_view line);
    // Rewrite mode: writes the line last returned by ReadLine exactly as it stood in the file,
    // its own line end (or none, on a last line without one) included.
    void CopyLine();

    // Rewrite mode with Preview: the old and new content of every file, in reading order,
    // once Finished (nothing is written to disk); with PreviewKind CompareOnly only whether
    // each file would change. Without Preview: the same after the commit. Empty in read mode.
    const std::vector<TOutput>& Outputs() const;
    // The same, handed over (a preview keeps them): Outputs is empty after it.
    std::vector<TOutput> TakeOutputs();

    // Fields; callers may change them between construction and the first ReadLine, except
    // Rewrite, BackupMode and BackupExt, which the constructor fixes for the whole pass.
    std::string CurrentFile; // the file being read now, as named (also in rewrite mode)
    int CurrentLine = 0;     // 1-based number in CurrentFile of the line last returned
    std::string MainFile;
    uint8_t Rewrite = 0;
    bool Finished = false;
    bool SkipEmptyLines = true;
    bool SkipCommentLines = true;
    bool SkipIncludeLines = false;  // in rewrite mode a skipped include line is copied as is
    std::string CommentChars = ";"; // only a line's first character counts
    std::string Delimiters = " \t";
    std::string IncludeKeyword = "INCLUDE";
    bool IncludeFifo = true;
    Twords Words; // the split of the last include line recognised
    bool UpperCaseWords = false;
    bool KeepQuotes = false; // passed to the splitter for the include recognition
    uint8_t BackupMode = 1;
    std::string BackupExt;
    bool IgnoreIncludes = false;
    bool IncludeRelative = true; // a name without "/", "\" or ":" is looked up beside MainFile
    bool CopyEmptyLines = true;  // rewrite mode: skipped lines copied byte for byte
    bool CopyCommentLines = true;
    bool Preview = false; // rewrite mode that writes nothing to disk: see Outputs()
    // With Preview, CompareOnly keeps no new content: what would be written is compared with
    // the old bytes at the same place as it comes, and each file's buffer is given back (or
    // used for the next file) when its last line has been read. A save always keeps it all.
    TPreviewKind PreviewKind = TPreviewKind::Full;
    // Read mode on the real file system: the size of each read (a longer line takes more). In
    // rewrite mode, or through other file operations, each file is read whole.
    size_t ReadBlockSize = 64 * 1024;
    // Called once for every file of the set when its last line has been read, before the
    // next file is opened, with CurrentFile still naming it: in rewrite mode, lines written
    // then go at the end of that file.
    std::function<void()> AtFileEnd;

    // Backup name of fileName under the given mode and extension. "/", "\" and ":" count as
    // folder separators.
    static std::string BackupName(const std::string& fileName, uint8_t backupMode,
                                  const std::string& backupExt);

private:
    // Opens fileName for reading (in rewrite mode read whole into memory); false when the file
    // was read before.
    bool OpenFile(const std::string& fileName);
    void QueueInclude(const std::string& fileName);
    bool NextFile();
    void CloseFile();
    bool IsIncludeLine(std::string_view line);

    struct TImpl;
    std::unique_ptr<TImpl> Impl;
};

#include "cli/listing.h"

#include "areas/datas.h"
#include "platform/codepage.h"
#include "schemes/schemes.h"
#include "settings/settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string_view>

namespace {

using TJson = nlohmann::ordered_json;

// Output gathered into large writes: a listing of many rows goes out as it is made, in pieces
// of about BufferSize bytes, and is never held whole.
class TOutBuffer {
public:
    explicit TOutBuffer(std::ostream& out) : Out(out) { Pending.reserve(BufferSize + 4096); }

    // Where the text is appended.
    std::string& Text() { return Pending; }
    // Called at the end of each line: writes what has gathered once it is large.
    void LineDone() {
        if (Pending.size() >= BufferSize) {
            Flush();
        }
    }
    // Writes the rest; the last call of a listing.
    void Flush() {
        Out.write(Pending.data(), static_cast<std::streamsize>(Pending.size()));
        Pending.clear();
    }

private:
    static constexpr size_t BufferSize = 64 * 1024;
    std::ostream& Out;
    std::string Pending;
};

// The cells of the grid as the operator reads them: UTF-8 (Desc from the ANSI code page, every
// other text from the OEM code page), the check mark "+" and the cross "-". Each byte of a
// single-byte page stands for one character, so the conversion is one table entry per byte,
// appended where the cell goes.
class TCellWriter {
public:
    TCellWriter(const Datas& d, const TSettings& settings, const TCodePages& pages)
        : D(d), Settings(settings) {
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            Fill(Oem[b], pages.OemToUtf8(std::string_view(&c, 1)));
            Fill(Ansi[b], pages.AnsiToUtf8(std::string_view(&c, 1)));
            OemSame[b] = Oem[b].Size == 1 && Oem[b].Bytes[0] == c;
            AnsiSame[b] = Ansi[b].Size == 1 && Ansi[b].Bytes[0] == c;
            const bool breaksLine = c == '\t' || c == '\n' || c == '\r';
            OemSameTsv[b] = OemSame[b] && !breaksLine;
            AnsiSameTsv[b] = AnsiSame[b] && !breaksLine;
        }
    }

    // Appends the cell of area under code. tsv: tabs and line ends become blanks (they would
    // break a line of tab-separated values).
    void Append(std::string& out, const TArea& area, uint8_t code, bool tsv) {
        std::string_view text;
        if (const std::optional<std::string_view> held = GridCellHeldText(area, code)) {
            text = *held;
        } else {
            Scratch = GridCellText(D, Settings, area, code);
            if (Scratch == "%+") {
                out += '+';
                return;
            }
            if (Scratch == "%-") {
                out += '-';
                return;
            }
            text = Scratch;
        }
        const TChar* table = code == tcDesc ? Ansi : Oem;
        // Most cells are plain ASCII, which every page leaves as it stands: copied whole.
        const bool* same =
            code == tcDesc ? (tsv ? AnsiSameTsv : AnsiSame) : (tsv ? OemSameTsv : OemSame);
        if (std::all_of(text.begin(), text.end(),
                        [same](char c) { return same[static_cast<unsigned char>(c)]; })) {
            out += text;
            return;
        }
        // Room for the longest form of every character, written in place, the rest cut off.
        const size_t start = out.size();
        out.resize(start + text.size() * sizeof(TChar::Bytes));
        char* to = &out[start];
        for (const char c : text) {
            const TChar& u = table[static_cast<unsigned char>(c)];
            if (tsv && u.Size == 1 &&
                (u.Bytes[0] == '\t' || u.Bytes[0] == '\n' || u.Bytes[0] == '\r')) {
                *to++ = ' ';
            } else {
                std::memcpy(to, u.Bytes, sizeof(TChar::Bytes));
                to += u.Size;
            }
        }
        out.resize(static_cast<size_t>(to - out.data()));
    }

private:
    struct TChar {
        char Bytes[4] = {};
        uint8_t Size = 0;
    };

    static void Fill(TChar& entry, const std::string& utf8) {
        entry.Size = static_cast<uint8_t>(std::min(utf8.size(), sizeof entry.Bytes));
        std::copy_n(utf8.begin(), entry.Size, entry.Bytes);
    }

    const Datas& D;
    const TSettings& Settings;
    TChar Oem[256];
    TChar Ansi[256];
    // The bytes each page writes as themselves (for TSV: and that are no tab or line end).
    bool OemSame[256] = {};
    bool AnsiSame[256] = {};
    bool OemSameTsv[256] = {};
    bool AnsiSameTsv[256] = {};
    std::string Scratch; // the cell's text in its code page, its buffer kept from cell to cell
};

// Characters shown, not bytes: every byte that does not continue a UTF-8 sequence.
size_t DisplayWidth(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

bool RightAligned(uint8_t code) {
    switch (code) {
    case tcLinks:
    case tcReadOnly:
    case tcSeenBy:
    case tcUpdate:
    case tcKeepMsgs:
    case tcKeepDays:
    case tcSkipMsgs:
    case tcAccess:
    case tcPassive:
        return true;
    default:
        return false;
    }
}

std::string_view HeadText(uint8_t code) {
    const TGridHead* head = GridHead(code);
    return head ? head->Head : "";
}

template <typename TVisit> void ForEachRow(const Datas& d, TVisit&& visit) {
    for (const TArea* area : d.ViewList) {
        if (area->Marked) {
            visit(*area);
        }
    }
}

// The aligned table: the widths of the columns are taken in a first pass over the rows, the
// lines are written in a second; no cell is held beyond its line.
void WriteText(std::ostream& stream, const Datas& d, const TSettings& settings,
               const TCodePages& pages, const std::vector<uint8_t>& codes) {
    TCellWriter cells(d, settings, pages);
    std::vector<size_t> widths(codes.size(), 0);
    for (size_t i = 0; i < codes.size(); ++i) {
        widths[i] = DisplayWidth(HeadText(codes[i]));
    }
    std::string cell;
    ForEachRow(d, [&](const TArea& area) {
        for (size_t i = 0; i < codes.size(); ++i) {
            cell.clear();
            cells.Append(cell, area, codes[i], false);
            widths[i] = std::max(widths[i], DisplayWidth(cell));
        }
    });
    TOutBuffer buffer(stream);
    std::string& out = buffer.Text();
    // One line: each cell padded to its column's width, right-aligned for counts, the blanks at
    // the end of the line left out.
    auto line = [&](auto&& cellText) {
        const size_t begin = out.size();
        for (size_t i = 0; i < codes.size(); ++i) {
            if (i > 0) {
                out += "  ";
            }
            cell.clear();
            cellText(cell, i);
            const std::string_view text = cell;
            const size_t pad = widths[i] - DisplayWidth(text);
            if (RightAligned(codes[i])) {
                out.append(pad, ' ');
                out += text;
            } else {
                out += text;
                out.append(pad, ' ');
            }
        }
        const size_t last = out.find_last_not_of(' ');
        out.resize(last == std::string::npos || last < begin ? begin : last + 1);
        out += '\n';
        buffer.LineDone();
    };
    line([&](std::string& text, size_t i) { text += HeadText(codes[i]); });
    ForEachRow(d, [&](const TArea& area) {
        line([&](std::string& text, size_t i) { cells.Append(text, area, codes[i], false); });
    });
    buffer.Flush();
}

void WriteTsv(std::ostream& stream, const Datas& d, const TSettings& settings,
              const TCodePages& pages, const std::vector<uint8_t>& codes) {
    TCellWriter cells(d, settings, pages);
    TOutBuffer buffer(stream);
    std::string& out = buffer.Text();
    for (size_t i = 0; i < codes.size(); ++i) {
        if (i > 0) {
            out += '\t';
        }
        out += HeadText(codes[i]);
    }
    out += '\n';
    ForEachRow(d, [&](const TArea& area) {
        for (size_t i = 0; i < codes.size(); ++i) {
            if (i > 0) {
                out += '\t';
            }
            cells.Append(out, area, codes[i], true);
        }
        out += '\n';
        buffer.LineDone();
    });
    buffer.Flush();
}

template <typename TList> TJson OemList(const TList& list, const TCodePages& pages) {
    TJson array = TJson::array();
    for (const std::string& entry : list) {
        array.push_back(pages.OemToUtf8(entry));
    }
    return array;
}

TJson AreaJson(const TArea& a, const TCodePages& pages) {
    TJson flags;
    flags["FidoFormat"] = a.Flags.FidoFormat;
    flags["Aka"] = pages.OemToUtf8(a.Flags.Aka);
    flags["StripPvt"] = a.Flags.StripPvt;
    flags["HideMsgs"] = a.Flags.HideMsgs;
    flags["PassThru"] = a.Flags.PassThru;
    flags["SquishBase"] = a.Flags.SquishBase;
    flags["KeepMsgs"] = a.Flags.KeepMsgs;
    flags["SkipMsgs"] = a.Flags.SkipMsgs;
    flags["KeepDays"] = a.Flags.KeepDays;

    TJson j;
    j["AreaType"] = a.AreaType;
    j["Name"] = pages.OemToUtf8(a.Name);
    j["Path"] = pages.OemToUtf8(a.Path);
    j["Flags"] = std::move(flags);
    j["Links"] = OemList(a.Links, pages);
    j["ReadOnly"] = OemList(a.ReadOnly, pages);
    j["Update"] = OemList(a.Update, pages);
    j["SeenBy"] = OemList(a.SeenBy, pages);
    j["Marked"] = a.Marked ? 1 : 0;
    j["Orphan"] = a.Orphan ? 1 : 0;
    j["Changed"] = a.Changed ? 1 : 0;
    j["Group"] = pages.OemToUtf8(a.Group);
    j["Desc"] = pages.AnsiToUtf8(a.Desc);
    j["DescOem"] = pages.OemToUtf8(a.DescOem);
    j["Passive"] = OemList(a.Passive, pages);
    j["Visible"] = a.Visible;
    j["Rescan"] = a.Rescan;
    j["AccessLevel"] = a.AccessLevel;
    j["SquishExtra"] = OemList(a.SquishExtra, pages);
    j["SqaFixExtra"] = OemList(a.SqaFixExtra, pages);
    j["SourceFile"] = pages.OemToUtf8(a.SourceFile);
    j["SourceLine"] = a.SourceLine;
    return j;
}

} // namespace

void WriteList(std::ostream& out, const Datas& d, const TSettings& settings,
               const TCodePages& pages, const std::vector<uint8_t>& codes, TListFormat format) {
    switch (format) {
    case TListFormat::Tsv:
        WriteTsv(out, d, settings, pages, codes);
        break;
    case TListFormat::Json: {
        // One array, indented by two: each area is made and written on its own, its lines
        // indented one level (a text in JSON holds no line break of its own).
        TOutBuffer buffer(out);
        std::string& text = buffer.Text();
        bool first = true;
        ForEachRow(d, [&](const TArea& area) {
            text += first ? "[\n  " : ",\n  ";
            first = false;
            const std::string json =
                AreaJson(area, pages).dump(2, ' ', false, TJson::error_handler_t::replace);
            for (const char c : json) {
                text += c;
                if (c == '\n') {
                    text += "  ";
                }
            }
            buffer.LineDone();
        });
        text += first ? "[]\n" : "\n]\n";
        buffer.Flush();
        break;
    }
    case TListFormat::Text:
    default:
        WriteText(out, d, settings, pages, codes);
        break;
    }
}

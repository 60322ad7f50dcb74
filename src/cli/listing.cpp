#include "cli/listing.h"

#include "areas/datas.h"
#include "platform/codepage.h"
#include "schemes/schemes.h"
#include "settings/settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using TJson = nlohmann::ordered_json;

// A cell as the operator reads it: UTF-8, the check mark "+" and the cross "-".
std::string CellText(const Datas& d, const TSettings& settings, const TCodePages& pages,
                     const TArea& area, uint8_t code) {
    const std::string text = GridCellText(d, settings, area, code);
    if (text == "%+") {
        return "+";
    }
    if (text == "%-") {
        return "-";
    }
    return code == tcDesc ? pages.AnsiToUtf8(text) : pages.OemToUtf8(text);
}

// Characters shown, not bytes: every byte that does not continue a UTF-8 sequence.
size_t DisplayWidth(const std::string& text) {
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

// Tabs and line ends would break a line of tab-separated values.
std::string TsvCell(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text;
}

std::string HeadText(uint8_t code) {
    const TGridHead* head = GridHead(code);
    return head ? head->Head : "";
}

std::vector<const TArea*> Rows(const Datas& d) {
    std::vector<const TArea*> rows;
    for (const TArea* area : d.ViewList) {
        if (area->Marked) {
            rows.push_back(area);
        }
    }
    return rows;
}

std::string FormatText(const Datas& d, const TSettings& settings, const TCodePages& pages,
                       const std::vector<uint8_t>& codes) {
    const std::vector<const TArea*> rows = Rows(d);
    std::vector<std::vector<std::string>> table;
    table.reserve(rows.size() + 1);
    std::vector<std::string> heads;
    for (uint8_t code : codes) {
        heads.push_back(HeadText(code));
    }
    table.push_back(std::move(heads));
    for (const TArea* area : rows) {
        std::vector<std::string> line;
        for (uint8_t code : codes) {
            line.push_back(CellText(d, settings, pages, *area, code));
        }
        table.push_back(std::move(line));
    }
    std::vector<size_t> widths(codes.size(), 0);
    for (const auto& line : table) {
        for (size_t i = 0; i < line.size(); ++i) {
            widths[i] = std::max(widths[i], DisplayWidth(line[i]));
        }
    }
    std::string out;
    for (const auto& line : table) {
        std::string text;
        for (size_t i = 0; i < line.size(); ++i) {
            const std::string pad(widths[i] - DisplayWidth(line[i]), ' ');
            if (i > 0) {
                text += "  ";
            }
            text += RightAligned(codes[i]) ? pad + line[i] : line[i] + pad;
        }
        text.erase(text.find_last_not_of(' ') + 1);
        out += text + "\n";
    }
    return out;
}

std::string FormatTsv(const Datas& d, const TSettings& settings, const TCodePages& pages,
                      const std::vector<uint8_t>& codes) {
    std::string out;
    for (size_t i = 0; i < codes.size(); ++i) {
        out += (i ? "\t" : "") + HeadText(codes[i]);
    }
    out += "\n";
    for (const TArea* area : Rows(d)) {
        for (size_t i = 0; i < codes.size(); ++i) {
            out += (i ? "\t" : "") + TsvCell(CellText(d, settings, pages, *area, codes[i]));
        }
        out += "\n";
    }
    return out;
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

std::string FormatList(const Datas& d, const TSettings& settings, const TCodePages& pages,
                       const std::vector<uint8_t>& codes, TListFormat format) {
    switch (format) {
    case TListFormat::Tsv:
        return FormatTsv(d, settings, pages, codes);
    case TListFormat::Json: {
        TJson array = TJson::array();
        for (const TArea* area : Rows(d)) {
            array.push_back(AreaJson(*area, pages));
        }
        return array.dump(2, ' ', false, TJson::error_handler_t::replace) + "\n";
    }
    case TListFormat::Text:
    default:
        return FormatText(d, settings, pages, codes);
    }
}

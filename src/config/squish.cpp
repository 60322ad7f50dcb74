#include "config/squish.h"

#include "areas/datas.h"
#include "areas/host.h"
#include "config/cfgfiles.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "settings/settings.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The area type of an area keyword (already upper-cased), or -1 for any other word.
int AreaTypeOf(const std::string& keyword) {
    if (keyword == "ECHOAREA") {
        return atEchoArea;
    }
    if (keyword == "NETAREA") {
        return atNetArea;
    }
    if (keyword == "BADAREA") {
        return atBadArea;
    }
    if (keyword == "DUPEAREA") {
        return atDupeArea;
    }
    return -1;
}

// An address part is missing when the word leaves the zone, net or node to the reference.
bool IsShort(std::string_view node) {
    TFtnAddr a = ParseAddress(node);
    return a.Zone.empty() || a.Net.empty() || a.Node.empty();
}

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

void Notice(Datas& d, const TAreaStatementContext& ctx, std::string text) {
    d.Notices.push_back(TNotice{std::string(ctx.FileName), ctx.Line, std::move(text)});
}

} // namespace

bool ParseConfigCount(std::string_view text, int32_t& value) {
    if (text.empty() || text.size() > 10) {
        return false;
    }
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    if (v > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

int SplitSquishLine(std::string_view line, Twords& words) {
    SplitWords(line, " \t", words, false, true);
    for (int i = 0; i <= words.Last; ++i) {
        if (i == 2) {
            continue;
        }
        // Every word begins outside quotes: a quote left open runs to the end of the line.
        bool inQuotes = false;
        for (char& c : words.Words[static_cast<size_t>(i)]) {
            if (c == '"') {
                inQuotes = !inQuotes;
            } else if (!inQuotes) {
                c = UpperAscii(c);
            }
        }
    }
    return words.Last;
}

void ParseAreaStatement(Datas& d, TArea& area, const Twords& words,
                        const TAreaStatementContext& ctx) {
    const bool toFull = ctx.Settings.Config.ConvertShortAddressesToFull;
    const bool parma = ctx.Settings.Config.ParmaTosserCompatible;

    int type = AreaTypeOf(words.Word(0));
    if (type >= 0) {
        area.AreaType = static_cast<uint8_t>(type);
    }
    area.Name = words.Word(1);
    area.Path = words.Word(2);

    // Every line starts its running reference at the area's primary address.
    TFtnAddr primary;
    SetAddress(primary, area.Flags.Aka);
    d.CurrentAddress = primary;
    bool firstPlainNode = true;

    if (area.Links.empty()) {
        size_t plain = 0;
        for (int i = 3; i <= words.Last; ++i) {
            plain += words.Words[static_cast<size_t>(i)][0] != '-';
        }
        area.Links.reserve(plain);
    }

    // "-x", "-u", "-+" and "-y" nodes are read against the primary address and leave the
    // running reference where it is.
    auto sideNode = [&](std::string_view value) {
        if (!toFull) {
            return std::string(value);
        }
        TFtnAddr ref = primary;
        return ToFullAddress(ref, value);
    };

    for (int i = 3; i <= words.Last; ++i) {
        const std::string& word = words.Words[static_cast<size_t>(i)];
        if (word[0] != '-') {
            if (toFull) {
                area.Links.push_back(ToFullAddress(d.CurrentAddress, word));
            } else if (firstPlainNode && ctx.Continuation && IsShort(word)) {
                // Kept as one chain from the primary address, the area's links must still
                // mean what this line meant: its first node is stored in full form.
                area.Links.push_back(ToFullAddress(d.CurrentAddress, word));
            } else {
                area.Links.push_back(word);
            }
            firstPlainNode = false;
            continue;
        }

        const char flag = word.size() > 1 ? UpperAscii(word[1]) : '\0';
        std::string_view value = std::string_view(word).substr(word.size() > 1 ? 2 : 1);
        switch (flag) {
        case 'F':
            area.Flags.FidoFormat = 1;
            break;
        case 'S':
            area.Flags.StripPvt = 1;
            break;
        case 'H':
            area.Flags.HideMsgs = 1;
            break;
        case '0':
            area.Flags.PassThru = 1;
            break;
        case '$': {
            area.Flags.SquishBase = 1;
            area.Flags.FidoFormat = 0;
            if (value.empty()) {
                break;
            }
            const char kind = value[0];
            std::string_view rest = value.substr(1);
            int32_t* count = nullptr;
            const char* what = nullptr;
            switch (kind) {
            case 'M':
                count = &area.Flags.KeepMsgs;
                what = "number of messages to keep";
                break;
            case 'S':
                count = &area.Flags.SkipMsgs;
                what = "number of messages to skip";
                break;
            case 'D':
                count = &area.Flags.KeepDays;
                what = "number of days to keep messages";
                break;
            case 'G':
                area.Group.assign(rest);
                break;
            case 'N':
                area.Desc = ctx.CodePages.OemToAnsi(rest);
                break;
            default:
                area.SquishExtra.push_back(word);
                break;
            }
            if (count && !ParseConfigCount(rest, *count)) {
                area.SquishExtra.push_back(word);
                Notice(d, ctx,
                       "Area " + area.Name + ": \"" + word + "\": the " + what +
                           " is not a decimal number; the word is kept as written");
            }
            break;
        }
        case 'P': {
            TFtnAddr ref = primary;
            area.Flags.Aka = ToFullAddress(ref, value);
            SetAddress(primary, area.Flags.Aka);
            d.CurrentAddress = primary;
            break;
        }
        case 'X':
        case 'U':
        case '+':
        case 'Y': {
            if (value.empty()) {
                // A flag without its node names no link; it is written back as it was.
                area.SquishExtra.push_back(word);
                Notice(d, ctx,
                       "Area " + area.Name + ": \"" + word +
                           "\" names no node; the word is kept as written");
                break;
            }
            std::string node = sideNode(value);
            if (flag == 'X') {
                if (parma) {
                    area.Links.push_back(node);
                }
                area.ReadOnly.push_back(std::move(node));
            } else if (flag == 'U') {
                area.Update.push_back(std::move(node));
            } else if (flag == '+') {
                area.SeenBy.push_back(std::move(node));
            } else {
                area.Passive.push_back(std::move(node));
            }
            break;
        }
        default:
            area.SquishExtra.push_back(word);
            break;
        }
    }
}

void ReadSquishConfig(Datas& d, const TSettings& settings, THost& host) {
    const std::string& fileName = settings.Config.SquishConfig;
    d.Notices.clear();
    std::error_code ec;
    if (!std::filesystem::exists(fileName, ec)) {
        host.ShowError("Can't open Squish config \"" + fileName + "\". Programm aborted.");
        throw TProgramEnd(1);
    }

    const TCodePages codePages(settings.OemCodePage, settings.AnsiCodePage);
    TCfgFiles cfg(fileName, 0, 1, ".bak");
    cfg.KeepQuotes = true;
    d.LastAreaName.clear();
    d.MainAddress.clear();
    // A configuration without ADDRESS lines must not show the addresses of an earlier one.
    d.AddressList.clear();

    Twords words;
    std::string line;
    while (cfg.ReadLine(line)) {
        if (SplitSquishLine(line, words) < 0) {
            continue;
        }
        const std::string& keyword = words.Words[0];
        if (keyword == "ADDRESS") {
            if (d.MainAddress.empty()) {
                d.MainAddress = words.Word(1);
                d.AddressList.clear();
            }
            for (int i = 1; i <= words.Last; ++i) {
                d.AddressList.push_back(words.Words[static_cast<size_t>(i)]);
            }
            continue;
        }
        if (AreaTypeOf(keyword) < 0) {
            continue;
        }
        if (words.Last < 1) {
            d.Notices.push_back(
                TNotice{cfg.CurrentFile, cfg.CurrentLine,
                        "\"" + keyword + "\" without an area tag; the line is ignored"});
            continue;
        }

        TAreaStatementContext ctx{settings, codePages, false, cfg.CurrentFile, cfg.CurrentLine};
        const std::string& tag = words.Words[1];
        TArea* area;
        if (!d.AreaList.empty() && tag == d.LastAreaName) {
            area = d.AreaList.back().get();
            ctx.Continuation = true;
        } else {
            area = NewArea(d);
            area->SourceFile = cfg.CurrentFile;
            area->SourceLine = cfg.CurrentLine;
        }
        ParseAreaStatement(d, *area, words, ctx);
        d.LastAreaName = tag;
    }
}

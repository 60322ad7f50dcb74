#include "config/diff.h"

#include "areas/nodeword.h"
#include "config/sqafixsave.h"
#include "platform/parallel.h"
#include "settings/settings.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <functional>
#include <stdexcept>
#include <unordered_map>

namespace {

// The lines of a text, each with its LF when it has one: a last line without LF differs from
// the same line with it, as in "diff".
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

// Myers' O((N+M)D) difference in linear space: marks the lines of A that are deleted and the
// lines of B that are inserted by a shortest edit script. Lines are compared as numbers.
class TMyers {
public:
    TMyers(const std::vector<int>& a, const std::vector<int>& b)
        : A(a), B(b), Deleted(a.size(), false), Inserted(b.size(), false),
          Offset(static_cast<int>(b.size()) + 1), Forward(a.size() + b.size() + 3, None),
          Backward(a.size() + b.size() + 3, None) {
        Compare(0, static_cast<int>(A.size()), 0, static_cast<int>(B.size()));
    }

    const std::vector<int>& A;
    const std::vector<int>& B;
    std::vector<bool> Deleted;
    std::vector<bool> Inserted;

private:
    static constexpr int None = INT_MIN / 4;

    void Compare(int aLo, int aHi, int bLo, int bHi) {
        while (aLo < aHi && bLo < bHi && A[aLo] == B[bLo]) {
            ++aLo;
            ++bLo;
        }
        while (aLo < aHi && bLo < bHi && A[aHi - 1] == B[bHi - 1]) {
            --aHi;
            --bHi;
        }
        if (aLo == aHi) {
            for (int j = bLo; j < bHi; ++j) {
                Inserted[j] = true;
            }
            return;
        }
        if (bLo == bHi) {
            for (int i = aLo; i < aHi; ++i) {
                Deleted[i] = true;
            }
            return;
        }
        int xMid = 0;
        int yMid = 0;
        MiddleSnake(aLo, aHi, bLo, bHi, xMid, yMid);
        Compare(aLo, aLo + xMid, bLo, bLo + yMid);
        Compare(aLo + xMid, aHi, bLo + yMid, bHi);
    }

    // The furthest point on diagonal k reachable with one more edit, from the points of the
    // previous round on diagonals k+1 (a step down) and k-1 (a step right); None when neither
    // stays inside the n x m box.
    static int Step(const int* v, int k, int n, int m) {
        int down = v[k + 1];
        if (down != None && down - k > m) {
            down = None;
        }
        int right = v[k - 1] == None ? None : v[k - 1] + 1;
        if (right != None && right > n) {
            right = None;
        }
        return std::max(down, right);
    }

    // A point (relative to aLo, bLo) on a shortest path through the box, where the forward
    // and the backward search meet; the parts before and after it each need fewer edits.
    void MiddleSnake(int aLo, int aHi, int bLo, int bHi, int& xMid, int& yMid) {
        const int n = aHi - aLo;
        const int m = bHi - bLo;
        const int delta = n - m;
        const bool odd = (delta & 1) != 0;
        int* vf = Forward.data() + Offset;
        int* vb = Backward.data() + Offset;
        for (int k = -m - 1; k <= n + 1; ++k) {
            vf[k] = None;
            vb[k] = None;
        }
        for (int d = 0;; ++d) {
            int kLo = -std::min(d, m);
            int kHi = std::min(d, n);
            if (((kLo + d) & 1) != 0) {
                ++kLo;
            }
            if (((kHi + d) & 1) != 0) {
                --kHi;
            }
            for (int k = kLo; k <= kHi; k += 2) {
                int x = d == 0 ? 0 : Step(vf, k, n, m);
                if (x == None) {
                    continue;
                }
                int y = x - k;
                while (x < n && y < m && A[aLo + x] == B[bLo + y]) {
                    ++x;
                    ++y;
                }
                vf[k] = x;
                const int kr = delta - k;
                if (odd && kr >= -(d - 1) && kr <= d - 1 && vb[kr] != None && x + vb[kr] >= n) {
                    xMid = x;
                    yMid = y;
                    return;
                }
            }
            // The same search from the end, in reversed coordinates.
            for (int k = kLo; k <= kHi; k += 2) {
                int x = d == 0 ? 0 : Step(vb, k, n, m);
                if (x == None) {
                    continue;
                }
                int y = x - k;
                while (x < n && y < m && A[aHi - 1 - x] == B[bHi - 1 - y]) {
                    ++x;
                    ++y;
                }
                vb[k] = x;
                const int kf = delta - k;
                if (!odd && kf >= -d && kf <= d && vf[kf] != None && x + vf[kf] >= n) {
                    xMid = n - x;
                    yMid = m - y;
                    return;
                }
            }
        }
    }

    int Offset;
    std::vector<int> Forward;
    std::vector<int> Backward;
};

// One line of the output: ' ', '-' or '+' and the line, with the mark of a missing LF.
void AppendLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    if (!line.empty() && line.back() == '\n') {
        out.append(line);
    } else {
        out.append(line);
        out += "\n\\ No newline at end of file\n";
    }
}

void AppendRange(std::string& out, size_t before, size_t count) {
    // An empty range names the line before it, as "diff" does.
    out += std::to_string(count == 0 ? before : before + 1);
    if (count != 1) {
        out += ',';
        out += std::to_string(count);
    }
}

struct TOp {
    char Mark;  // ' ', '-' or '+'
    size_t Old; // index in the old lines (for ' ' and '-')
    size_t New; // index in the new lines (for ' ' and '+')
};

} // namespace

std::string UnifiedDiff(std::string_view oldText, std::string_view newText,
                        std::string_view oldLabel, std::string_view newLabel, int context) {
    if (oldText == newText) {
        return std::string();
    }
    if (context < 0) {
        context = 0;
    }
    const std::vector<std::string_view> a = SplitLines(oldText);
    const std::vector<std::string_view> b = SplitLines(newText);

    std::unordered_map<std::string_view, int> numbers;
    auto number = [&numbers](std::string_view line) {
        return numbers.emplace(line, static_cast<int>(numbers.size())).first->second;
    };
    std::vector<int> na;
    std::vector<int> nb;
    na.reserve(a.size());
    nb.reserve(b.size());
    for (std::string_view line : a) {
        na.push_back(number(line));
    }
    for (std::string_view line : b) {
        nb.push_back(number(line));
    }
    // A line that the other text lacks is part of no common subsequence: it is deleted (or
    // inserted) whatever the script, so the search runs on the other lines alone. A save that
    // rewrites many statements changes many lines, each new one unique, and the search is
    // then left with little more than the unchanged lines.
    std::vector<uint8_t> inA(numbers.size(), 0);
    std::vector<uint8_t> inB(numbers.size(), 0);
    for (int n : na) {
        inA[n] = 1;
    }
    for (int n : nb) {
        inB[n] = 1;
    }
    std::vector<size_t> keptA;
    std::vector<size_t> keptB;
    std::vector<int> ka;
    std::vector<int> kb;
    for (size_t i = 0; i < na.size(); ++i) {
        if (inB[na[i]]) {
            keptA.push_back(i);
            ka.push_back(na[i]);
        }
    }
    for (size_t j = 0; j < nb.size(); ++j) {
        if (inA[nb[j]]) {
            keptB.push_back(j);
            kb.push_back(nb[j]);
        }
    }
    std::vector<bool> deleted(a.size(), true);
    std::vector<bool> inserted(b.size(), true);
    {
        const TMyers script(ka, kb);
        for (size_t k = 0; k < keptA.size(); ++k) {
            deleted[keptA[k]] = script.Deleted[k];
        }
        for (size_t k = 0; k < keptB.size(); ++k) {
            inserted[keptB[k]] = script.Inserted[k];
        }
    }

    // The script as one sequence; within a change, deletions come before insertions.
    std::vector<TOp> ops;
    ops.reserve(a.size() + b.size());
    for (size_t i = 0, j = 0; i < a.size() || j < b.size();) {
        if (i < a.size() && deleted[i]) {
            ops.push_back({'-', i++, j});
        } else if (j < b.size() && inserted[j]) {
            ops.push_back({'+', i, j++});
        } else {
            ops.push_back({' ', i++, j++});
        }
    }

    std::string out;
    out += "--- ";
    out.append(oldLabel);
    out += "\n+++ ";
    out.append(newLabel);
    out += '\n';

    const size_t ctx = static_cast<size_t>(context);
    size_t pos = 0;
    while (pos < ops.size()) {
        // The next change, and every change after it that lies within 2 * context lines.
        while (pos < ops.size() && ops[pos].Mark == ' ') {
            ++pos;
        }
        if (pos == ops.size()) {
            break;
        }
        const size_t first = pos;
        size_t last = pos; // last changed op of the hunk
        for (size_t k = pos + 1; k < ops.size(); ++k) {
            if (ops[k].Mark != ' ') {
                if (k - last - 1 > 2 * ctx) {
                    break;
                }
                last = k;
            }
        }
        const size_t begin = first > ctx ? first - ctx : 0;
        const size_t end = std::min(ops.size(), last + 1 + ctx);

        size_t oldCount = 0;
        size_t newCount = 0;
        for (size_t k = begin; k < end; ++k) {
            oldCount += ops[k].Mark != '+';
            newCount += ops[k].Mark != '-';
        }
        out += "@@ -";
        AppendRange(out, ops[begin].Old, oldCount);
        out += " +";
        AppendRange(out, ops[begin].New, newCount);
        out += " @@\n";
        for (size_t k = begin; k < end; ++k) {
            const TOp& op = ops[k];
            AppendLine(out, op.Mark, op.Mark == '+' ? b[op.New] : a[op.Old]);
        }
        pos = end;
    }
    return out;
}

std::string DiffOutputs(const std::vector<TCfgFiles::TOutput>& outputs, int context) {
    std::string out;
    for (const TCfgFiles::TOutput& file : outputs) {
        if (file.CompareOnly) {
            throw std::logic_error("no difference can be shown of " + file.FileName +
                                   ": its preview kept no content");
        }
        out += UnifiedDiff(file.OldContent, file.NewContent, file.FileName, file.FileName, context);
    }
    return out;
}

namespace {

// The check and the two previews, each on a thread of its own. The SqaFix preview is made as
// if the Squish save left every area's statement to be written; where it leaves some as they
// stand, that preview is made again with them, after the others.
TSaveAllCheck CheckAndPreview(const Datas& d, const TSettings& settings, bool check,
                              TPreviewKind kind) {
    TSaveAllCheck result;
    const bool sqaFix = settings.SqaFixInUse();
    TSavePreview squish, sqaFixSet;
    const std::vector<const TArea*> noneLeft;
    std::exception_ptr checkError, squishError, sqaFixError;
    auto keep = [](std::exception_ptr& error, auto&& work) {
        return [&error, work] {
            try {
                work();
            } catch (...) {
                error = std::current_exception();
            }
        };
    };
    std::vector<std::function<void()>> tasks;
    tasks.push_back(
        keep(squishError, [&] { squish = PreviewSquishConfig(d, settings, nullptr, kind); }));
    if (sqaFix) {
        tasks.push_back(keep(sqaFixError, [&] {
            sqaFixSet = PreviewSqaFixConfig(d, settings, nullptr, &noneLeft, kind);
        }));
    }
    if (check) {
        tasks.push_back(keep(checkError, [&] { result.Losses = FindSaveLosses(d, settings); }));
    }
    {
        const TSharedNodeWords shared;
        RunTogether(tasks);
    }
    if (checkError) {
        std::rethrow_exception(checkError);
    }
    if (!result.Losses.empty()) {
        return result;
    }
    if (squishError) {
        std::rethrow_exception(squishError);
    }
    result.Sets.push_back({"Squish Config", std::move(squish)});
    if (sqaFix) {
        // What the Squish save leaves as it stands is known now.
        const std::vector<const TArea*>& squishLeft = result.Sets.back().Preview.RefusedAreas;
        if (!squishLeft.empty()) {
            sqaFixError = nullptr;
            sqaFixSet = PreviewSqaFixConfig(d, settings, nullptr, &squishLeft, kind);
        }
        if (sqaFixError) {
            std::rethrow_exception(sqaFixError);
        }
        result.Sets.push_back({"SqaFix Config", std::move(sqaFixSet)});
    }
    return result;
}

} // namespace

std::vector<TSetPreview> PreviewSaveAll(const Datas& d, const TSettings& settings,
                                        TPreviewKind kind) {
    return CheckAndPreview(d, settings, false, kind).Sets;
}

TSaveAllCheck CheckAndPreviewSaveAll(const Datas& d, const TSettings& settings, TPreviewKind kind) {
    return CheckAndPreview(d, settings, true, kind);
}

std::string SaveAllDiff(const std::vector<TSetPreview>& sets, int context) {
    std::string out;
    for (const TSetPreview& set : sets) {
        out += DiffOutputs(set.Preview.Outputs, context);
    }
    return out;
}

std::string RefusalLine(const TSaveRefusal& refusal) {
    return refusal.FileName + ":" + std::to_string(refusal.Line) + ": " + refusal.Tag + ": " +
           refusal.Reason;
}

// Blocked evaluation: a formula made of window sums of the price words and
// element-wise arithmetic runs block by block of bars, every operation over
// one block before the next block starts. Its temporaries are a block long
// and stay in the core's cache, and each price column and output line goes
// through memory once, instead of once per operation.
//
// The values are those of the operations run one by one over whole lines,
// bit for bit: the same operations on the same values, the window totals
// carried from block to block (formula_window_sums.h).

#include "formula/formula_engine_internal.h"
#include "formula/formula_vocabulary.h"
#include "formula/formula_vector_sweeps.h"
#include "formula/formula_window_sums.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <variant>
#include <vector>

using namespace formula_ids;
using namespace formula_engine;

namespace {
// One value of the plan: a number, a line read in place (a price column, or
// an output line computed earlier), or the result of an operation.
struct ChainNode {
    enum Kind { kNumber, kLine, kWindow, kArith } kind = kNumber;
    double number = 0;
    int op = 0;
    int period = 0;
    int a = -1, b = -1;  // operands (a window reads the line a)
    int first = 0, last = -1;
    // Bar i is at data[i - offset]: a whole line (offset 0), or a block buffer
    // whose offset is the block's first bar.
    double* data = nullptr;
    int offset = 0;
    bool inBlock = false;  // data is a block buffer
    bool shared = false;   // kept for later reads: never written into an output
    bool streamed = false; // an output line nothing in the run reads again
    // A mean and a statistic of the same line and window that share one
    // chain: the first of the two in the run computes both.
    int partner = -1;
    bool leads = false;
    std::variant<std::monostate, SlidingSumRuns, SlidingSquareRuns> runs;
};

// Lines of at least this many bars (4 MB) are too long to stay in the caches
// anyway.
constexpr int kStreamedBars = 1 << 19;

// The plan's stack holds node indexes, and the targets of assignments:
// output k as -1 - k, variable j as kVariableMark - j.
constexpr int kVariableMark = -1000;

struct ChainCopy {
    int node;
    double* to;
};

struct ChainPlan {
    std::vector<ChainNode> nodes;
    std::vector<int> values, variableNode, outputNode, order;
    std::vector<ChainCopy> copies;
    std::vector<bool> read;
    void Clear(size_t variables, size_t outputs)
    {
        nodes.clear();
        values.clear();
        variableNode.assign(variables, -1);
        outputNode.assign(outputs, -1);
        order.clear();
        copies.clear();
    }
};

bool SameValue(const ChainNode& x, const ChainNode& y)
{
    if (&x == &y)
        return true;
    if (x.kind != y.kind || x.first != y.first || x.last != y.last)
        return false;
    if (x.kind == ChainNode::kNumber)
        return std::memcmp(&x.number, &y.number, sizeof x.number) == 0;
    return x.kind == ChainNode::kLine && x.data == y.data;
}

// An arithmetic node computing op on the same operands, or -1.
int SameArith(const std::vector<ChainNode>& nodes, int op, int a, int b)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        const ChainNode& n = nodes[i];
        if (n.kind == ChainNode::kArith && n.op == op && SameValue(nodes[size_t(n.a)], nodes[size_t(a)]) &&
            SameValue(nodes[size_t(n.b)], nodes[size_t(b)]))
            return int(i);
    }
    return -1;
}

double Combine(int op, double a, double b)
{
    return op == kPlus ? a + b : (op == kMinus ? a - b : a * b);
}

}  // namespace

bool CFormularComputeParent::RunInBlocks()
{
    if (blockBars < 1 || lastCode < 0 || !stack.empty())
        return false;
    // The shape first, without making anything: most formulas have an
    // operation the plan cannot take, and a lone window gains nothing.
    int windowOps = 0, arithOps = 0;
    for (int pc = 0; pc <= lastCode; ++pc) {
        const int e = code[size_t(pc)];
        if (e >= kSignZero)
            continue;
        if (e == kPlus || e == kMinus || e == kMultiply)
            ++arithOps;
        else if (e == kMa || e == kSum || e == kStd || e == kStdp || e == kVar || e == kVarp || e == kDevsq)
            ++windowOps;
        else if (e != kOutputAssign && e != kVariableAssign && e != kKeepShared)
            return false;
    }
    if (windowOps == 0 || (arithOps == 0 && windowOps < 2))
        return false;
    // The plan's lists are kept on the thread with their room: making them
    // anew was a tenth of a short computation.
    thread_local ChainPlan plan;
    plan.Clear(size_t(variableCount), size_t(outputCount));
    std::vector<ChainNode>& nodes = plan.nodes;
    nodes.reserve(size_t(lastCode) + 1);
    std::vector<int>& values = plan.values;  // the plan's stack of node indexes
    std::vector<int>& variableNode = plan.variableNode;
    std::vector<int>& outputNode = plan.outputNode;
    std::vector<ChainCopy>& copies = plan.copies;  // per block, after the node is computed
    std::vector<int>& order = plan.order;          // nodes and copies (~index) in code order
    int operations = 0, windows = 0;
    const int last = barCount - 1;
    auto pop = [&](int& n) {
        if (values.empty())
            return false;
        n = values.back();
        values.pop_back();
        return true;
    };
    auto pushLine = [&](const double* data, int first, int lastBar) {
        ChainNode c;
        c.kind = ChainNode::kLine;
        c.data = const_cast<double*>(data);  // read only
        c.first = first;
        c.last = lastBar;
        values.push_back(int(nodes.size()));
        nodes.push_back(std::move(c));
    };
    for (int pc = 0; pc <= lastCode; ++pc) {
        const int e = code[size_t(pc)];
        if (e >= kSignZero) {
            if (IsConstantId(e)) {
                ChainNode c;
                c.number = ConstantValue(e);
                c.first = startBar;
                c.last = last;
                values.push_back(int(nodes.size()));
                nodes.push_back(std::move(c));
            } else if (e >= kVariableBase && e < kVariableBase + variableCount) {
                // Not yet assigned: the target of the assignment that follows.
                const int j = e - kVariableBase;
                values.push_back(variableNode[size_t(j)] >= 0 ? variableNode[size_t(j)] : kVariableMark - j);
            } else if (e >= kOutputBase && e < kOutputBase + outputCount) {
                values.push_back(-1 - (e - kOutputBase));  // an assignment's target, or an output read
            } else if (IsPriceColumnWord(e)) {
                const CachedEntry* column = FindCached(e);
                if (!column)
                    return false;
                pushLine(column->line->values, column->line->firstBar, column->line->lastBar);
            } else {
                return false;
            }
            continue;
        }
        // An output read as a value is the line already computed into it.
        auto operand = [&](int& n) {
            if (!pop(n))
                return false;
            if (n <= kVariableMark)
                return false;  // a variable read before it is assigned
            if (n < 0) {
                const int k = outputNode[size_t(-1 - n)];
                if (k < 0)
                    return false;
                pushLine(outputLines[size_t(-1 - n)].values, nodes[size_t(k)].first, nodes[size_t(k)].last);
                n = values.back();
                values.pop_back();
            }
            return true;
        };
        ++operations;
        switch (e) {
        case kPlus:
        case kMinus:
        case kMultiply: {
            int a = 0, b = 0;
            if (!operand(a) || !operand(b))
                return false;
            const ChainNode &A = nodes[size_t(a)], &B = nodes[size_t(b)];
            ChainNode r;
            r.first = std::max(A.first, B.first);
            r.last = std::min(A.last, B.last);
            if (!(r.first >= 0 && r.first <= r.last && r.last <= last))
                return false;
            if (A.kind == ChainNode::kNumber && B.kind == ChainNode::kNumber) {
                r.number = Combine(e, A.number, B.number);
            } else if (const int same = SameArith(nodes, e, a, b); same >= 0) {
                // The same operation on the same values (BOLL's two 2*STD):
                // computed once.
                values.push_back(same);
                break;
            } else {
                r.kind = ChainNode::kArith;
                r.op = e;
                r.a = a;
                r.b = b;
                order.push_back(int(nodes.size()));
            }
            values.push_back(int(nodes.size()));
            nodes.push_back(std::move(r));
            break;
        }
        case kMa:
        case kSum:
        case kStd:
        case kStdp:
        case kVar:
        case kVarp:
        case kDevsq: {
            int x = 0, n = 0;
            if (!operand(x) || !operand(n) || nodes[size_t(x)].kind != ChainNode::kLine ||
                nodes[size_t(n)].kind != ChainNode::kNumber)
                return false;
            const int p = TruncInt(nodes[size_t(n)].number);
            const bool sums = e == kMa || e == kSum;
            if (p < (sums || e == kStdp || e == kDevsq ? 1 : 2))
                return false;
            ChainNode r;
            r.kind = ChainNode::kWindow;
            r.op = e;
            r.period = p;
            r.a = x;
            r.first = AddClamped(nodes[size_t(x)].first, int64_t(p) - 1);
            r.last = nodes[size_t(x)].last;
            if (!(r.first >= 0 && r.first <= r.last && r.last <= last))
                return false;
            const double* in = nodes[size_t(x)].data;
            if (e == kMa && MeanSharesSquareRuns(pc))
                r.runs.emplace<SlidingSquareRuns>(in, p, r.first, r.last);
            else if (sums)
                r.runs.emplace<SlidingSumRuns>(in, p, r.first, r.last);
            else
                r.runs.emplace<SlidingSquareRuns>(in, p, r.first, r.last);
            order.push_back(int(nodes.size()));
            values.push_back(int(nodes.size()));
            nodes.push_back(std::move(r));
            ++windows;
            break;
        }
        case kOutputAssign:
        case kVariableAssign:
        case kKeepShared: {
            int target = 0, value = 0;
            if (!pop(target) || !operand(value))
                return false;
            ChainNode& v = nodes[size_t(value)];
            if (e == kOutputAssign) {
                const int k = -1 - target;
                if (target >= 0 || target <= kVariableMark || outputNode[size_t(k)] >= 0)
                    return false;
                double* to = outputLines[size_t(k)].values;
                if ((v.kind == ChainNode::kWindow || v.kind == ChainNode::kArith) && !v.shared && !v.data) {
                    v.data = to;  // computed straight into the output line
                } else {
                    order.push_back(~int(copies.size()));
                    copies.push_back(ChainCopy{value, to});
                }
                outputNode[size_t(k)] = value;
            } else {
                // A variable names the node that computes it; its values
                // live in the block being computed (nothing reads a variable
                // after the run).
                const int j = kVariableMark - target;
                if (target > kVariableMark || j >= variableCount || variableNode[size_t(j)] >= 0)
                    return false;
                variableNode[size_t(j)] = value;
                v.shared = true;
                if (e == kKeepShared) {
                    --operations;
                    values.push_back(value);
                }
            }
            break;
        }
        default:
            return false;
        }
    }
    // Worth it only with at least two passes to put together.
    if (!values.empty() || windows == 0 || int(order.size()) < 2 ||
        std::count(outputNode.begin(), outputNode.end(), -1) > 0)
        return false;

    // Block buffers for the results written nowhere else.
    int inBlock = 0;
    for (ChainNode& n : nodes) {
        if ((n.kind == ChainNode::kWindow || n.kind == ChainNode::kArith) && !n.data) {
            n.inBlock = true;
            ++inBlock;
        }
    }
    // A mean on a statistic's runs and that statistic (same line, same
    // window) advance as one chain.
    for (size_t i = 0; i < nodes.size(); ++i) {
        ChainNode& m = nodes[i];
        if (m.kind != ChainNode::kWindow || m.op != kMa || !std::holds_alternative<SlidingSquareRuns>(m.runs))
            continue;
        for (size_t j = 0; j < nodes.size(); ++j) {
            ChainNode& t = nodes[j];
            if (t.kind == ChainNode::kWindow && t.op != kMa && t.partner < 0 && t.period == m.period &&
                std::holds_alternative<SlidingSquareRuns>(t.runs) &&
                SameValue(nodes[size_t(t.a)], nodes[size_t(m.a)])) {
                m.partner = int(j);
                t.partner = int(i);
                m.leads = i < j;  // nodes are made in the order they run
                t.leads = !m.leads;
                break;
            }
        }
    }
    // Long output lines that nothing reads again go past the caches: they
    // would only push out the price columns and the block buffers.
    std::vector<bool>& read = plan.read;
    read.assign(nodes.size(), false);
    for (const ChainNode& n : nodes) {
        if (n.kind == ChainNode::kWindow || n.kind == ChainNode::kArith) {
            read[size_t(n.a)] = true;
            if (n.kind == ChainNode::kArith)
                read[size_t(n.b)] = true;
        }
    }
    for (const ChainCopy& c : copies)
        read[size_t(c.node)] = true;
    bool streamed = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        ChainNode& n = nodes[i];
        n.streamed = n.kind == ChainNode::kArith && !n.inBlock && !read[i] && barCount >= kStreamedBars;
        streamed = streamed || n.streamed;
    }

    const int block = blockBars;
    thread_local std::vector<double> kept;
    std::vector<double> large;
    const size_t need = size_t(inBlock) * size_t(block);
    std::vector<double>& scratch = need <= (size_t(1) << 16) ? kept : large;
    if (scratch.size() < need)
        scratch.resize(need);
    int slot = 0;
    for (ChainNode& n : nodes) {
        if (n.inBlock)
            n.data = scratch.data() + size_t(slot++) * size_t(block);
    }

    for (int b0 = startBar; b0 <= last; b0 += block) {
        const int b1 = int(std::min<int64_t>(last, int64_t(b0) + block - 1));
        for (ChainNode& n : nodes) {
            if (n.inBlock)
                n.offset = b0;
        }
        for (const int step : order) {
            if (step < 0) {
                const ChainCopy& c = copies[size_t(~step)];
                const ChainNode& n = nodes[size_t(c.node)];
                const int lo = std::max(b0, n.first), hi = std::min(b1, n.last);
                for (int i = lo; i <= hi; ++i)
                    c.to[i] = n.kind == ChainNode::kNumber ? n.number : n.data[i - n.offset];
                continue;
            }
            ChainNode& n = nodes[size_t(step)];
            const int lo = std::max(b0, n.first), hi = std::min(b1, n.last);
            if (lo > hi)
                continue;
            double* v = n.data;
            const int vo = n.offset;
            if (n.kind == ChainNode::kArith) {
                const ChainNode &A = nodes[size_t(n.a)], &B = nodes[size_t(n.b)];
                double* r = v + (lo - vo);
                if (A.kind == ChainNode::kNumber)
                    SweepNumberLine(n.op, A.number, B.data + (lo - B.offset), r, hi - lo + 1, n.streamed);
                else if (B.kind == ChainNode::kNumber)
                    SweepLineNumber(n.op, A.data + (lo - A.offset), B.number, r, hi - lo + 1, n.streamed);
                else
                    SweepLines(n.op, A.data + (lo - A.offset), B.data + (lo - B.offset), r, hi - lo + 1, n.streamed);
            } else if (n.partner >= 0) {
                if (!n.leads)
                    continue;  // computed with its partner
                ChainNode& t = nodes[size_t(n.partner)];
                ChainNode& mean = n.op == kMa ? n : t;
                ChainNode& stat = n.op == kMa ? t : n;
                AdvanceMeansAndStatistics(std::get<SlidingSquareRuns>(stat.runs), hi, mean.data, mean.offset,
                                          1.0 / mean.period, stat.data, stat.offset, stat.op, stat.period);
            } else if (auto* sums = std::get_if<SlidingSumRuns>(&n.runs)) {
                if (n.op == kMa)
                    AdvanceMeans(*sums, hi, v, vo, 1.0 / n.period);  // as the whole-line MA
                else
                    AdvanceSums(*sums, hi, v, vo, n.period);
            } else if (auto* squares = std::get_if<SlidingSquareRuns>(&n.runs)) {
                if (n.op == kMa)
                    AdvanceMeansOfSquares(*squares, hi, v, vo, 1.0 / n.period);
                else
                    AdvanceStatistics(*squares, hi, v, vo, n.op, n.period);
            }
        }
    }
    if (streamed)
        StreamedLinesDone();
    for (int k = 0; k < outputCount; ++k) {
        const ChainNode& n = nodes[size_t(outputNode[size_t(k)])];
        outputLines[size_t(k)].firstBar = n.first;
        outputLines[size_t(k)].lastBar = n.last;
    }
    operationsRun += operations;
    return true;
}

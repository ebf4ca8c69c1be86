/*
 * Reads tree text files. ReadTreeFile loads the lines, ReadTreeLines keeps the trimmed, non-blank
 * lines up to a lone "*", and ParseTreeLines hands each one to ParseTreeLine. ParseTreeLine drops
 * blanks outside quotes and runs TreeParser, a single pass that fills a ParsedTree with the leaf
 * names in text order and one group per closed parenthesis, each group being the run of leaves it
 * spans. Branch lengths are checked as numbers but not kept. A failure leaves the tree empty with
 * a reason text; the helpers at the end read names and the root label from a parsed tree.
 */
#include "trees/tree_reading.h"

#include <unordered_map>
#include <utility>

#include "foundation/file_io.h"
#include "foundation/keep_alive.h"
#include "foundation/number_text.h"
#include "foundation/strict_number.h"
#include "trees/tree_records.h"

namespace {

// Blanks are dropped before parsing and trimmed from file lines; a '\0' counts as one.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

// Characters that end a name, a label or a branch length.
bool IsSeparator(char c) { return c == '(' || c == ')' || c == ',' || c == ';' || c == ':'; }

// Renders a character for an error message: a control code below 32 as its number, e.g. a tab as
// "character 9", anything else in single quotes.
std::string Shown(char c) {
    if (static_cast<unsigned char>(c) < 32) return "character " + UIntToStr(static_cast<unsigned char>(c));
    return std::string("'") + c + "'";
}

// Walks the text once with an explicit stack of open groups, so that deeply nested text cannot
// exhaust the call stack.
class TreeParser {
public:
    // The parser writes straight into tree; Fail resets it, so the caller never sees a half-filled
    // tree.
    TreeParser(std::string text, ParsedTree& tree) : s_(std::move(text)), tree_(tree) {}

    // Alternates between expecting an element (a leaf or a "(") and expecting what follows one
    // (",", ")", ";" or the end). A "(" keeps the state at expecting an element, so "((A" nests,
    // and a closed group counts as an element. The text may end with or without ";", but only once
    // every group is closed. For "(A,B)R;" the result is the names A and B, one group {0, 2} and
    // the root label R.
    bool Parse(std::string& reason) {
        if (s_.empty()) return Fail("the line holds no tree", reason);
        bool expectElement = true;
        while (true) {
            if (expectElement) {
                if (pos_ >= s_.size()) return Fail("the text ends where a name or \"(\" is expected", reason);
                if (s_[pos_] == '(') {
                    ++pos_;
                    // Pushes the index that the group's first leaf will get; leaves are numbered
                    // in text order, so each group's leaves are contiguous.
                    open_.push_back(tree_.Names.size());
                    continue;
                }
                if (!ReadLeaf(reason)) return false;
                expectElement = false;
                continue;
            }
            if (pos_ >= s_.size() || s_[pos_] == ';') {
                if (!open_.empty()) return Fail("a \"(\" is not closed", reason);
                // Reaching here at a ";" requires that ";" to be the last character, so "(A,B);C"
                // fails.
                if (pos_ < s_.size() && pos_ + 1 != s_.size()) return Fail("text follows the \";\"", reason);
                return true;
            }
            const char c = s_[pos_];
            if (c == ',') {
                if (open_.empty()) return Fail("a \",\" stands outside the parentheses", reason);
                ++pos_;
                expectElement = true;
                continue;
            }
            if (c == ')') {
                if (open_.empty()) return Fail("a \")\" has no \"(\"", reason);
                ++pos_;
                if (!CloseGroup(reason)) return false;
                continue;
            }
            // This is reached by input such as "A(B)" or a second ":" after a length. The position
            // is 1-based in the text after blanks were dropped, so it can differ from the column
            // in the file line.
            return Fail("unexpected " + Shown(c) + " at position " + UIntToStr(pos_ + 1), reason);
        }
    }

private:
    bool Fail(const std::string& why, std::string& reason) {
        reason = why;
        tree_ = ParsedTree{};
        return false;
    }

    // A name or label in single quotes, a quote doubled inside: taken whole, separators and all.
    bool ReadQuoted(std::string& text, std::string& reason) {
        // start keeps the opening quote's position for the message. Example: 'O''Brien' yields
        // O'Brien.
        const std::size_t start = pos_++;
        text.clear();
        while (true) {
            if (pos_ >= s_.size())
                return Fail("the quote at position " + UIntToStr(start + 1) + " is not closed", reason);
            const char c = s_[pos_++];
            if (c != '\'') {
                text.push_back(c);
            } else if (pos_ < s_.size() && s_[pos_] == '\'') {
                text.push_back(c);
                ++pos_;
            } else {
                return true;
            }
        }
    }

    bool ReadLeaf(std::string& reason) {
        const std::size_t start = pos_;
        std::string name;
        // An unquoted name runs to the next separator, so a quote inside it, as in O'Brien, is
        // kept as a plain character.
        if (s_[pos_] == '\'') {
            if (!ReadQuoted(name, reason)) return false;
        } else {
            while (pos_ < s_.size() && !IsSeparator(s_[pos_])) ++pos_;
            name = s_.substr(start, pos_ - start);
        }
        // An empty name comes from text such as "(,A)", "A,,B" or "()".
        if (name.empty()) return Fail("a name is missing at position " + UIntToStr(start + 1), reason);
        // Names are compared after quote processing, so 'A' and A count as the same name.
        if (!seen_.emplace(name, tree_.Names.size()).second) return Fail("the name " + name + " occurs twice", reason);
        tree_.Names.push_back(std::move(name));
        return ReadLength(reason);
    }

    bool CloseGroup(std::string& reason) {
        // Names.size() - first counts every leaf read since the "(", including those of nested
        // groups. For "((A,B),C)" the groups are {0, 2} and then {0, 3}, so the inner groups are
        // listed first.
        const std::size_t first = open_.back();
        open_.pop_back();
        if (first == tree_.Names.size()) return Fail("a group \"()\" is empty", reason);
        std::string label;
        if (!ReadLabel(label, reason) || !ReadLength(reason)) return false;
        // Only the outermost group's label becomes RootLabel; it is also kept in GroupLabels like
        // every other label.
        if (open_.empty()) tree_.RootLabel = label;
        tree_.Groups.push_back({first, tree_.Names.size() - first});
        tree_.GroupLabels.push_back(std::move(label));
        return true;
    }

    // A label: characters up to a separator, where "<...>" is taken whole (it may hold any
    // character but ">").
    bool ReadLabel(std::string& label, std::string& reason) {
        if (pos_ < s_.size() && s_[pos_] == '\'') return ReadQuoted(label, reason);
        const std::size_t start = pos_;
        while (pos_ < s_.size()) {
            if (s_[pos_] == '<') {
                // A "<" runs to the next ">" even across separators, so "<a,b>" is one label. A
                // label may also be empty.
                const std::size_t close = s_.find('>', pos_);
                if (close == std::string::npos) return Fail("a \"<\" label is not closed", reason);
                pos_ = close + 1;
            } else if (IsSeparator(s_[pos_])) {
                break;
            } else {
                ++pos_;
            }
        }
        label = s_.substr(start, pos_ - start);
        return true;
    }

    bool ReadLength(std::string& reason) {
        if (pos_ >= s_.size() || s_[pos_] != ':') return true;
        const std::size_t start = ++pos_;
        while (pos_ < s_.size() && !IsSeparator(s_[pos_])) ++pos_;
        Extended value = 0.0L;
        // Only whether the text is a valid number matters; the value itself is discarded.
        if (!StrictToExtended(std::string_view(s_).substr(start, pos_ - start), value))
            return Fail("the branch length at position " + UIntToStr(start + 1) + " is not a number", reason);
        return true;
    }

    std::string s_;
    ParsedTree& tree_;
    std::size_t pos_ = 0;
    std::vector<std::size_t> open_;  // the first leaf of each open group
    std::unordered_map<std::string, std::size_t> seen_;
};

// Blanks are dropped except inside quotes; a quote opens a name or label only where one begins.
std::string WithoutBlanks(std::string_view line) {
    std::string text;
    text.reserve(line.size());
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            text.push_back(c);
            if (c != '\'') continue;
            // Inside quotes a doubled quote is copied as both characters and keeps the quoting
            // open; ReadQuoted later turns the pair into one quote.
            if (i + 1 < line.size() && line[i + 1] == '\'') text.push_back(line[++i]);
            else quoted = false;
            continue;
        }
        if (IsBlank(c)) continue;
        // A quote starts quoting only at the start of the text or right after a separator, so
        // blanks after the quote in O'Brien are still dropped.
        if (c == '\'' && (text.empty() || IsSeparator(text.back()))) quoted = true;
        text.push_back(c);
    }
    return text;
}

}  // namespace

bool ParseTreeLine(std::string_view line, ParsedTree& tree, std::string& reason) {
    // The tree and reason are reset first, so a failed parse reports only its own reason.
    tree = ParsedTree{};
    reason.clear();
    TreeParser parser(WithoutBlanks(line), tree);
    return parser.Parse(reason);
}

TreeLines ReadTreeLines(const AString& fileLines) {
    TreeLines trees;
    for (std::size_t i = 0; i < fileLines.size(); ++i) {
        std::string_view line = fileLines[i];
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
        // A line holding only "*" ends the trees; any lines after it are ignored.
        if (line == "*") break;
        if (line.empty()) continue;
        // The 1-based line number is used in error messages and in default tree titles.
        trees.push_back({std::string(line), i + 1});
    }
    return trees;
}

bool ReadTreeFile(Reporter& reporter, const std::string& fileName, TreeLines& trees) {
    trees.clear();
    AString lines;
    if (const int rc = ReadTextLines(fileName, lines); rc != 0) {
        reporter.Error("Cannot read the tree file:\r\n" + fileName + "\r\n" + FileErrorText(rc));
        return false;
    }
    trees = ReadTreeLines(lines);
    if (trees.empty()) {
        reporter.Error("No trees found in the tree file:\r\n" + fileName);
        return false;
    }
    return true;
}

bool ParseTreeLines(Reporter& reporter, const std::string& fileName, const TreeLines& lines,
                    std::vector<ParsedTree>& trees) {
    trees.clear();
    // Parsing goes into a local vector, so trees stays empty unless every line parses; the first
    // bad line stops the run and is reported with its line number and reason.
    std::vector<ParsedTree> parsed(lines.size());
    for (std::size_t t = 0; t < lines.size(); ++t) {
        KeepAlive();
        std::string reason;
        if (!ParseTreeLine(lines[t].Text, parsed[t], reason)) {
            reporter.Error("The tree file " + fileName + " holds no valid tree in line " +
                           UIntToStr(lines[t].LineNumber) + ": " + reason + ".");
            return false;
        }
    }
    trees = std::move(parsed);
    return true;
}

std::size_t TreeOTUNames(const ParsedTree& tree, AString& names) {
    names.clear();
    names.reserve(tree.Names.size());
    // Each name is cut to kTreeNameLength characters by TreeName, so two long names can come out
    // equal.
    for (const std::string& name : tree.Names) names.push_back(TreeName(name));
    return names.size();
}

std::size_t TreeOTUNamesLabelled(const ParsedTree& tree, AString& names) { return TreeOTUNames(tree, names); }

std::size_t TreeOTUNamesB(const ParsedTree& tree, AString& names) {
    // These names are returned whole, without the cut.
    names = tree.Names;
    return names.size();
}

std::string TreeRootLabel(const ParsedTree& tree, std::size_t lineNumber) {
    return tree.RootLabel.empty() ? "Tree" + UIntToStr(lineNumber) : tree.RootLabel;
}

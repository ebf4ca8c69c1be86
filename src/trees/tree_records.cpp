/*
 * Provides helpers for the tree records: the node count for a number of leaves, the cut of names
 * to kTreeNameLength characters, checked 1-based access to packed entries, the conversion of a
 * dendrogram's node array to packed entries, and the writing of a line to a text file.
 */
#include "trees/tree_records.h"

#include <stdexcept>

#include "foundation/file_io.h"
#include "foundation/strings.h"

// For example, 4 leaves give 7 nodes.
std::size_t NodeCount(std::size_t n) { return n == 0 ? 0 : 2 * n - 1; }

std::string TreeName(std::string_view name) { return CutToCharacters(name, kTreeNameLength); }

void PutNode(PackedNodes& nodes, std::size_t k, const PackedNode& node) {
    // A k of 0 or past the end throws std::out_of_range instead of reading outside the vector.
    if (k == 0 || k > nodes.size()) throw std::out_of_range("PutNode: no such entry");
    PackedNode& entry = nodes[k - 1];
    entry = node;
    entry.Name = TreeName(entry.Name);
}

const PackedNode& GetNode(const PackedNodes& nodes, std::size_t k) {
    if (k == 0 || k > nodes.size()) throw std::out_of_range("GetNode: no such entry");
    return nodes[k - 1];
}

void DendrogramToPacked(const Dendrogram& tree, PackedNodes& nodes) {
    nodes.clear();
    nodes.resize(tree.Nodes.size());
    for (std::size_t i = 0; i < tree.Nodes.size(); ++i) {
        const Node& node = tree.Nodes[i];
        PackedNode& entry = nodes[i];
        entry.Id = i + 1;
        entry.Name = TreeName(node.Name);
        entry.Value = node.Value;
        // The root stores its own index as Parent, which becomes 0; other parents shift to
        // 1-based, so parent index 2 becomes 3.
        entry.Parent = node.Parent == i ? 0 : node.Parent + 1;
        entry.ChildCount = node.Children.size();
        entry.Ptr = 0;
    }
}

void FreeDendrogram(Dendrogram& tree) {
    tree.Nodes.clear();
    tree.Name.clear();
}

int AppendLineToFile(std::string_view text, const std::string& fileName, bool rewrite) {
    // A file that cannot be opened is written anew rather than appended to.
    if (!FileCanOpen(fileName)) rewrite = true;
    std::string line(text);
    line += "\r\n";
    return WriteTextFile(fileName, line, !rewrite);
}

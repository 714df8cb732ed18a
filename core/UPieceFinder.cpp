/*
 * Builds a trie of the pieces in Nodes, with node 0 as root and each node's children in a small
 * list searched by Child, then adds failure links breadth first; Covered walks the text once
 * through this automaton and marks every byte an occurrence covers.
 */
#include "core/UPieceFinder.h"

#include <algorithm>
#include <deque>

TPieceFinder::TPieceFinder(const std::vector<std::string>& pieces)
    : Nodes(1)
{
    for (const std::string& piece : pieces) {
        int node = 0;
        for (const char ch : piece) {
            const auto c = static_cast<unsigned char>(ch);
            int next = Child(node, c);
            if (next < 0) {
                next = static_cast<int>(Nodes.size());
                Nodes[static_cast<size_t>(node)].Next.emplace_back(c, next);
                Nodes.emplace_back();
            }
            node = next;
        }
        // Only an empty piece ends at node 0, so empty pieces mark nothing; a repeated piece sets
        // the same length again.
        if (node > 0)
            Nodes[static_cast<size_t>(node)].Longest = piece.size();
    }
    // Breadth first, so that a node's failure link (its longest proper
    // suffix that is also a prefix of a piece) is complete before its children.
    std::deque<int> queue;
    for (const auto& [c, child] : Nodes[0].Next)
        queue.push_back(child);
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (const auto& [c, child] : Nodes[static_cast<size_t>(node)].Next) {
            int fail = Nodes[static_cast<size_t>(node)].Fail;
            while (fail > 0 && Child(fail, c) < 0)
                fail = Nodes[static_cast<size_t>(fail)].Fail;
            const int target = Child(fail, c);
            TNode& n = Nodes[static_cast<size_t>(child)];
            // A node never links to itself; without a match the link goes to the root.
            n.Fail = target >= 0 && target != child ? target : 0;
            // Where no piece ends, the node takes the longest piece that is a suffix of its text,
            // which its failure link already holds.
            if (n.Longest == 0)
                n.Longest = Nodes[static_cast<size_t>(n.Fail)].Longest;
            queue.push_back(child);
        }
    }
}

int TPieceFinder::Child(int node, unsigned char c) const
{
    for (const auto& [key, child] : Nodes[static_cast<size_t>(node)].Next)
        if (key == c)
            return child;
    return -1;
}

std::vector<bool> TPieceFinder::Covered(std::string_view text) const
{
    // Each byte gets the longest piece that ends at it; their union is
    // counted with a difference array.
    std::vector<int> starts(text.size() + 1, 0);
    int node = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        while (node > 0 && Child(node, c) < 0)
            node = Nodes[static_cast<size_t>(node)].Fail;
        // When not even the root has the byte, the walk starts over at the root.
        node = std::max(Child(node, c), 0);
        const size_t longest = Nodes[static_cast<size_t>(node)].Longest;
        // Shorter pieces ending here lie inside the longest one, so marking it alone suffices.
        // Example: pieces ab and bc over abc give ranges 0-1 and 1-2, depths 1, 2, 1, so all three
        // bytes are covered.
        if (longest > 0) {
            ++starts[i + 1 - longest];
            --starts[i + 1];
        }
    }
    std::vector<bool> covered(text.size(), false);
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        depth += starts[i];
        covered[i] = depth > 0;
    }
    return covered;
}

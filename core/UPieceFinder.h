#pragma once
// Finds where any of a set of pieces of text occurs in another text, all
// pieces at once (an Aho-Corasick automaton): built in time proportional to
// the pieces' total length, and a text is searched in time proportional to its
// own length, however many pieces there are and however they overlap.
#include <string>
#include <string_view>
#include <vector>

class TPieceFinder {
public:
    // Empty pieces are ignored; a piece given twice counts once.
    explicit TPieceFinder(const std::vector<std::string>& pieces);

    // One flag per byte of text: true when the byte lies inside an occurrence
    // of any piece (occurrences may overlap or touch).
    std::vector<bool> Covered(std::string_view text) const;

private:
    struct TNode {
        std::vector<std::pair<unsigned char, int>> Next;
        int Fail = 0;
        size_t Longest = 0;  // the longest piece that ends here, 0 for none
    };
    int Child(int node, unsigned char c) const;

    std::vector<TNode> Nodes;
};

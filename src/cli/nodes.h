// Node words of an area as the tosser reads them: a word written short ("11" after 2:5020/10)
// means something only next to the words before it.
#pragma once

#include "areas/datas.h"

#include <string>
#include <vector>

// The full forms of an area's node lists: the links as one chain from the area's primary
// address (its "-p" address, else the node's main address), every other node against the
// primary address alone.
struct TFullLists {
    std::vector<std::string> Links, Passive, ReadOnly, Update, SeenBy;
};

TFullLists FullLists(const TArea& area, const std::string& mainAddress);

// A full address in the form two addresses are compared in: letter case folded, point 0 the
// same as no point.
std::string NormalAddress(const std::string& full);

// True when an address in full form stands in list (compared as NormalAddress does).
bool HoldsAddress(const std::vector<std::string>& fullList, const std::string& address);

// Rewrites the node words of area that are written short (without a zone) in their full form:
// the links, read-only, update and seen-by nodes, and in ParmaTosser mode the passive ("-y")
// nodes. Words written in full keep their text. Removing or moving a link then cannot change
// what the words after it mean. True when a word changed.
bool ExpandShortNodes(TArea& area, const std::string& mainAddress, bool parmaTosser);

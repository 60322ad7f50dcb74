// FidoNet addresses zone:net/node.point as four texts, and short/full conversion against a
// running reference address.
#pragma once

#include <string>
#include <string_view>

struct TFtnAddr {
    std::string Zone;
    std::string Net;
    std::string Node;
    std::string Point;
};

TFtnAddr ParseAddress(std::string_view text);
std::string FormatAddress(const std::string& zone, const std::string& net,
                          const std::string& node, const std::string& point);
// The record's four parts become the parts of text.
void SetAddress(TFtnAddr& addr, std::string_view text);
// The full form of text against ref; ref moves along.
std::string ToFullAddress(TFtnAddr& ref, std::string_view text);
// The short form of text against ref; ref moves along.
std::string ToShortAddress(TFtnAddr& ref, std::string_view text);

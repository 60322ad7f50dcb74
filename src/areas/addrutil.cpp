#include "areas/addrutil.h"

namespace {

// The four part texts of an address, as slices of the text parsed. The work text of the
// parse is always the run of characters since the last separator, so a slice holds it.
struct TAddrParts {
    std::string_view Zone;
    std::string_view Net;
    std::string_view Node;
    std::string_view Point;
};

TAddrParts SplitAddress(std::string_view text) {
    TAddrParts parts;
    size_t workStart = 0;
    bool pointFollows = false;
    for (size_t i = 0; i < text.size(); ++i) {
        std::string_view* target = nullptr;
        switch (text[i]) {
        case ':':
            target = &parts.Zone;
            break;
        case '/':
            target = &parts.Net;
            break;
        case '.':
            target = &parts.Node;
            pointFollows = true;
            break;
        default:
            continue;
        }
        *target = text.substr(workStart, i - workStart);
        workStart = i + 1;
    }
    std::string_view work = text.substr(workStart);
    if (pointFollows) {
        parts.Point = work;
    } else {
        parts.Node = work;
    }
    return parts;
}

std::string Format(std::string_view zone, std::string_view net, std::string_view node,
                   std::string_view point) {
    if (point == "0") {
        point = {};
    }
    std::string result;
    result.reserve(zone.size() + net.size() + node.size() + point.size() + 3);
    if (!zone.empty()) {
        result.append(zone);
        result.push_back(':');
    }
    result.append(net);
    if (!node.empty()) {
        if (!net.empty()) {
            result.push_back('/');
        }
        result.append(node);
    }
    if (!point.empty()) {
        result.push_back('.');
        result.append(point);
    }
    return result;
}

} // namespace

TFtnAddr ParseAddress(std::string_view text) {
    TAddrParts parts = SplitAddress(text);
    return TFtnAddr{std::string(parts.Zone), std::string(parts.Net), std::string(parts.Node),
                    std::string(parts.Point)};
}

std::string FormatAddress(const std::string& zone, const std::string& net, const std::string& node,
                          const std::string& point) {
    return Format(zone, net, node, point);
}

void SetAddress(TFtnAddr& addr, std::string_view text) {
    TAddrParts parts = SplitAddress(text);
    addr.Zone.assign(parts.Zone);
    addr.Net.assign(parts.Net);
    addr.Node.assign(parts.Node);
    addr.Point.assign(parts.Point);
}

std::string ToFullAddress(TFtnAddr& ref, std::string_view text) {
    TAddrParts p = SplitAddress(text);

    if (ref.Zone.empty()) {
        ref.Zone.assign(p.Zone);
    } else if (p.Zone.empty()) {
        p.Zone = ref.Zone;
    } else if (p.Zone != ref.Zone) {
        ref.Zone.assign(p.Zone);
        ref.Net.assign(p.Net);
        ref.Node.assign(p.Node);
    }

    if (ref.Net.empty()) {
        ref.Net.assign(p.Net);
    } else if (p.Net.empty()) {
        p.Net = ref.Net;
    } else if (p.Net != ref.Net) {
        ref.Net.assign(p.Net);
        ref.Node.assign(p.Node);
    }

    if (ref.Node.empty()) {
        ref.Node.assign(p.Node);
    } else if (p.Node.empty()) {
        p.Node = ref.Node;
    } else if (p.Node != ref.Node) {
        ref.Node.assign(p.Node);
    }

    // Parts taken from ref are views of its strings, which stay untouched from here on.
    return Format(p.Zone, p.Net, p.Node, p.Point);
}

std::string ToShortAddress(TFtnAddr& ref, std::string_view text) {
    TAddrParts p = SplitAddress(text);

    if (p.Zone == ref.Zone) {
        p.Zone = {};
    } else if (!p.Zone.empty()) {
        ref.Zone.assign(p.Zone);
    }

    if (!p.Zone.empty()) {
        // A change of zone always writes the net.
        if (!p.Net.empty()) {
            ref.Net.assign(p.Net);
        }
    } else if (p.Net == ref.Net) {
        p.Net = {};
    } else if (!p.Net.empty()) {
        ref.Net.assign(p.Net);
    }

    return Format(p.Zone, p.Net, p.Node, p.Point);
}

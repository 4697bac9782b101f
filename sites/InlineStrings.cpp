/*
 * Collects the text of a workbook's inline-string cells, sheet by sheet. InlineStrings takes the
 * sheets' names and ids from the workbook part, finds each id's path in the relationships part,
 * and parses the worksheets found there. The handlers count on an element's attributes being
 * reported before its start: attribute() buffers them, and start_element() uses and clears them. A
 * part that is absent or does not parse yields no cells, not an error.
 */
#include "sites/InlineStrings.h"

#include <cstdint>
#include <exception>
#include <orcus/sax_parser.hpp>

namespace Sites {

namespace {

// The handler's callbacks orcus's parser needs, doing nothing.
struct Quiet {
    void doctype(const orcus::sax::doctype_declaration&) {}
    void start_declaration(std::string_view) {}
    void end_declaration(std::string_view) {}
    void attribute(std::string_view, std::string_view) {}
};

// The prefix is compared as the file spells it, not resolved to a namespace: "id" with prefix "r"
// matches r:id only.
bool Named(const orcus::sax::parser_attribute& attribute, std::string_view prefix,
           std::string_view name) {
    return attribute.name == name && attribute.ns == prefix;
}

// xl/workbook.xml: each sheet's name and relationship id, in order.
struct SheetList : Quiet {
    std::vector<std::pair<std::string, std::string>> Sheets;
    std::string Name, Id;
    void attribute(const orcus::sax::parser_attribute& a) {
        if (Named(a, "", "name"))
            Name = a.value;
        else if (Named(a, "r", "id"))
            Id = a.value;
    }
    void start_element(const orcus::sax::parser_element& e) {
        if (e.name == "sheet")
            Sheets.emplace_back(Name, Id);
        // Cleared at every element, not only at sheets: a name read from some other element must
        // not pass to a sheet that lacks one.
        Name.clear();
        Id.clear();
    }
    void end_element(const orcus::sax::parser_element&) {}
    void characters(std::string_view, bool) {}
};

// xl/_rels/workbook.xml.rels: where each relationship id points.
struct Relationships : Quiet {
    std::map<std::string, std::string> Targets;
    std::string Id, Target;
    void attribute(const orcus::sax::parser_attribute& a) {
        if (Named(a, "", "Id"))
            Id = a.value;
        else if (Named(a, "", "Target"))
            Target = a.value;
    }
    void start_element(const orcus::sax::parser_element& e) {
        if (e.name == "Relationship")
            Targets[Id] = Target;
        Id.clear();
        Target.clear();
    }
    void end_element(const orcus::sax::parser_element&) {}
    void characters(std::string_view, bool) {}
};

// A worksheet part: the inline strings' cells.
struct Worksheet : Quiet {
    std::vector<InlineCell> Cells;
    std::string Address, Type, Text;
    bool InText = false;
    void attribute(const orcus::sax::parser_attribute& a) {
        if (Named(a, "", "r"))
            Address = a.value;
        else if (Named(a, "", "t"))
            Type = a.value;
    }
    void start_element(const orcus::sax::parser_element& e) {
        if (e.name == "c") {
            // The buffers are cleared again when the elements inside the cell start, so its
            // address and type are set aside here until its end tag needs them.
            FCellAddress = Address;
            FCellType = Type;
            Text.clear();
        }
        InText = e.name == "t";
        if (e.name == "rPh") // a phonetic guide above the text: not the text
            FInGuide = true;
        // A row has an r of its own, such as "7"; clearing it here keeps it from becoming the
        // address of a cell without one.
        Address.clear();
        Type.clear();
    }
    void end_element(const orcus::sax::parser_element& e) {
        if (e.name == "t")
            InText = false;
        else if (e.name == "rPh")
            FInGuide = false;
        else if (e.name == "c" && FCellType == "inlineStr") {
            InlineCell cell;
            if (CellAddress(FCellAddress, cell.Row, cell.Column)) {
                cell.Text = Text;
                Cells.push_back(std::move(cell));
            }
        }
    }
    void characters(std::string_view text, bool) {
        // Text in several runs comes in several t elements, joined in order: "東京" and "都" give
        // "東京都". A guide holds t elements too, so InText alone would let its reading in.
        if (InText && !FInGuide)
            Text += text;
    }

private:
    std::string FCellAddress, FCellType;
    bool FInGuide = false;
};

// On false the handler may hold part of the document, so callers drop what it gathered. Running
// out of memory is passed on, not taken for bad XML.
template <class Handler> bool Parse(const std::string& xml, Handler& handler) {
    try {
        orcus::sax_parser<Handler> parser(xml.data(), xml.size(), handler);
        parser.parse();
        return true;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool CellAddress(std::string_view address, int& row, int& column) {
    const std::size_t bang = address.rfind('!');
    if (bang != std::string_view::npos)
        address.remove_prefix(bang + 1);
    std::int64_t c = 0, r = 0;
    std::size_t i = 0;
    if (i < address.size() && address[i] == '$')
        ++i;
    // Letters count from A = 1, without a zero: "AA" is 1 * 26 + 1 = 27, so column 26 from 0. The
    // bounds here and on the row stop the growth while both values still fit an int.
    for (; i < address.size() && address[i] >= 'A' && address[i] <= 'Z' && c < (1 << 20); ++i)
        c = c * 26 + (address[i] - 'A' + 1);
    if (i < address.size() && address[i] == '$')
        ++i;
    for (; i < address.size() && address[i] >= '0' && address[i] <= '9' && r < (1 << 24); ++i)
        r = r * 10 + (address[i] - '0');
    // Refuses leftovers ("B7:C9", "b7"), a missing column or row, and row 0; row and column are
    // then left untouched.
    if (i != address.size() || c == 0 || r == 0)
        return false;
    row = static_cast<int>(r - 1);
    column = static_cast<int>(c - 1);
    return true;
}

std::map<std::string, std::vector<InlineCell>> InlineStrings(const WorkbookArchive& workbook) {
    std::map<std::string, std::vector<InlineCell>> found;
    const auto part = [&](const std::string& name) -> const std::string* {
        const auto at = workbook.Parts.find(name);
        return at == workbook.Parts.end() ? nullptr : &at->second;
    };
    const std::string* book = part("xl/workbook.xml");
    const std::string* rels = part("xl/_rels/workbook.xml.rels");
    SheetList sheets;
    Relationships targets;
    if (!book || !rels || !Parse(*book, sheets) || !Parse(*rels, targets))
        return found;
    for (const auto& [name, id] : sheets.Sheets) {
        const auto target = targets.Targets.find(id);
        if (target == targets.Targets.end())
            continue;
        const std::string& path = target->second;
        // A target with a leading slash counts from the package's root, another from xl/:
        // "/xl/worksheets/sheet1.xml" and "worksheets/sheet1.xml" name the same part.
        const std::string* sheet = part(path.starts_with('/') ? path.substr(1) : "xl/" + path);
        Worksheet cells;
        // The plain search spares a full parse of sheets without inline strings; they get no entry
        // in the result.
        if (sheet && sheet->find("inlineStr") != std::string::npos && Parse(*sheet, cells))
            found[name] = std::move(cells.Cells);
    }
    return found;
}

} // namespace Sites

#pragma once
#include <cstddef>

#include <pugixml.hpp>

// pugixml passes over text outside a document's elements: bytes where the
// declaration or the root element should begin, or after the root element's
// end, are dropped without a word, and a data file damaged there reads as
// whole. The engine's XML readers parse with these options, which keep such
// text, and report it.
constexpr unsigned kXmlKeepStrayText = pugi::parse_default | pugi::parse_fragment;

// The byte offset of the first text outside the elements of a document
// parsed with kXmlKeepStrayText, or -1 when there is none.
inline std::ptrdiff_t xmlStrayTextOffset(const pugi::xml_document& doc) {
  for (pugi::xml_node node : doc.children()) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
      return node.offset_debug();
  }
  return -1;
}

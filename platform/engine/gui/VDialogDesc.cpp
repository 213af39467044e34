/*
 * Parses a dialog description from XML into a VDialogDesc, checking every value before any of it
 * is kept. The root "dialog" element gives the class, size, background and font; each "control"
 * child gives one item, which starts from the dialog's font. Reader holds the first failure's
 * message, built from the element and id where known and a clipped copy of the bad value; each
 * check returns false through fail, so the && chains stop at the first error. The output is
 * assigned only when the whole description passes.
 */
#include "engine/gui/VDialogDesc.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include <pugixml.hpp>

#include "engine/gui/VGUIManager.h"
#include "engine/gui/VUtf8.h"

namespace {

// Collects one error message; each check leaves its target unchanged when the attribute is absent
// (and not required) or bad.
class Reader {
public:
  std::string error;

  bool fail(std::string what) {
    error = std::move(what);
    return false;
  }

  // A number attribute; `required` ones must be present.
  bool number(const pugi::xml_node& node, const char* name, float low, float high, float& out,
              bool required) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) {
      if (required)
        return fail(where(node) + ": missing '" + name + "'");
      return true;
    }
    const char* text = a.value();
    const std::size_t length = std::strlen(text);
    double value = 0.0;
    // from_chars takes no leading spaces or '+', and the parse must reach the text's end, so
    // "12px", " 5" and "" fail; NaN and infinities are refused before the range check.
    const auto [end, ec] = std::from_chars(text, text + length, value);
    if (length == 0 || ec != std::errc() || end != text + length || !std::isfinite(value) || value < low ||
        value > high)
      return fail(where(node) + ": bad '" + name + "' '" + clip(text) + "'");
    // The range is checked on the double first, so a value far beyond float range is never
    // converted.
    out = static_cast<float>(value);
    return true;
  }

  bool integer(const pugi::xml_node& node, const char* name, int low, int high, int& out) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
      return true;
    const char* text = a.value();
    const std::size_t length = std::strlen(text);
    int value = 0;
    // Same rules as number, for int; a value outside int gives an error code and fails.
    const auto [end, ec] = std::from_chars(text, text + length, value);
    if (length == 0 || ec != std::errc() || end != text + length || value < low || value > high)
      return fail(where(node) + ": bad '" + name + "' '" + clip(text) + "'");
    out = value;
    return true;
  }

  bool colour(const pugi::xml_node& node, const char* name, VColorRef& out) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
      return true;
    const char* p = a.value();
    const char* end = p + std::strlen(p);
    // Four integers separated by spaces, e.g. "255 128 0 200" for red, green, blue and alpha;
    // commas fail at the next from_chars, and a negative is parsed but refused by the range.
    int channels[4] = {};
    for (int i = 0; i < 4; ++i) {
      while (p < end && *p == ' ')
        ++p;
      const auto [next, ec] = std::from_chars(p, end, channels[i]);
      if (ec != std::errc() || channels[i] < 0 || channels[i] > 255)
        return fail(where(node) + ": bad colour '" + name + "' (four numbers 0 to 255)");
      p = next;
    }
    while (p < end && *p == ' ')
      ++p;
    // Trailing spaces are allowed; a fifth number or any other text is refused.
    if (p != end)
      return fail(where(node) + ": bad colour '" + name + "' (four numbers 0 to 255)");
    out = VColorRef(static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                    static_cast<std::uint8_t>(channels[2]), static_cast<std::uint8_t>(channels[3]));
    return true;
  }

  bool text(const pugi::xml_node& node, const char* name, std::string& out) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a)
      return true;
    const std::string_view value = a.value();
    // The byte length is checked before UTF-8 validity.
    if (value.size() > VDialogDesc::MAX_TEXT)
      return fail(where(node) + ": '" + name + "' is longer than " + std::to_string(VDialogDesc::MAX_TEXT) +
                  " bytes");
    if (!VUtf8::isValid(value))
      return fail(where(node) + ": '" + name + "' is not UTF-8 text");
    out.assign(value);
    return true;
  }

  bool name(const pugi::xml_node& node, const char* attribute, std::string& out) {
    // A missing attribute reads as empty and so reports "missing".
    const std::string_view value = node.attribute(attribute).value();
    if (value.empty())
      return fail(where(node) + ": missing '" + attribute + "'");
    if (value.size() > VGUIManager::MAX_NAME)
      return fail(where(node) + ": '" + attribute + "' is too long");
    for (char c : value)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
        return fail(where(node) + ": bad '" + attribute + "' '" + clip(std::string(value).c_str()) +
                    "' (letters, digits and '_')");
    out.assign(value);
    return true;
  }

  static std::string where(const pugi::xml_node& node) {
    const std::string_view id = node.attribute("id").value();
    // An id that is empty or too long for a name is left out, so messages never carry an oversized
    // id.
    if (id.empty() || id.size() > VGUIManager::MAX_NAME)
      return node.name();
    return std::string(node.name()) + " '" + std::string(id) + "'";
  }

  static std::string clip(const char* text) {
    // Keeps 40 bytes then "...", and replaces control and non-ASCII bytes with '?', so the message
    // stays printable ASCII even for bad UTF-8.
    std::string s(text);
    if (s.size() > 40)
      s = s.substr(0, 40) + "...";
    for (char& c : s)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f)
        c = '?';
    return s;
  }
};

bool readResult(Reader& r, const pugi::xml_node& node, int& out) {
  const pugi::xml_attribute a = node.attribute("result");
  if (!a)
    return true;
  const std::string_view value = a.value();
  if (value == "OK")
    out = VGUIManager::ID_OK;
  else if (value == "CANCEL")
    out = VGUIManager::ID_CANCEL;
  else if (value.empty())
    out = 0;
  else
    return r.fail(Reader::where(node) + ": bad 'result' (OK or CANCEL)");
  return true;
}

} // namespace

bool parseDialogDesc(std::string_view xml, VDialogDesc& out, std::string& error) {
  // The size is checked before pugixml parses anything.
  if (xml.size() > VDialogDesc::MAX_FILE_SIZE) {
    error = "the description is larger than " + std::to_string(VDialogDesc::MAX_FILE_SIZE) + " bytes";
    return false;
  }
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) {
    // offset is pugixml's byte position of the error in the input.
    error = std::string("not XML: ") + parsed.description() + " at byte " + std::to_string(parsed.offset);
    return false;
  }
  const pugi::xml_node root = document.document_element();
  if (std::strcmp(root.name(), "dialog") != 0) {
    error = "the root element is not 'dialog'";
    return false;
  }
  Reader r;
  VDialogDesc desc;
  const float maxExtent = VDialogDesc::MAX_EXTENT;
  bool ok = r.name(root, "class", desc.className) &&
            r.number(root, "width", 1.0f, maxExtent, desc.width, true) &&
            r.number(root, "height", 1.0f, maxExtent, desc.height, true) &&
            r.colour(root, "background", desc.background) && r.text(root, "font", desc.font);
  std::set<std::string> ids;
  for (pugi::xml_node node = root.first_child(); ok && node; node = node.next_sibling()) {
    // Comments, text and other non-element nodes between controls are skipped.
    if (node.type() != pugi::node_element)
      continue;
    if (std::strcmp(node.name(), "control") != 0) {
      ok = r.fail(std::string("unknown element '") + Reader::clip(node.name()) + "' (control)");
      break;
    }
    // Checked before the next control is parsed, so at most MAX_ITEMS are kept.
    if (desc.items.size() == VDialogDesc::MAX_ITEMS) {
      ok = r.fail("more than " + std::to_string(VDialogDesc::MAX_ITEMS) + " controls");
      break;
    }
    VDialogItemDesc item;
    // Set first so a control without its own font attribute keeps the dialog's.
    item.font = desc.font;
    ok = r.name(node, "class", item.className) && r.name(node, "id", item.id) &&
         r.number(node, "x", -maxExtent, maxExtent, item.x, true) &&
         r.number(node, "y", -maxExtent, maxExtent, item.y, true) &&
         r.number(node, "width", 1.0f, maxExtent, item.width, true) &&
         r.number(node, "height", 1.0f, maxExtent, item.height, true) && r.text(node, "text", item.text) &&
         r.text(node, "font", item.font) &&
         r.integer(node, "maxbytes", 1, VDialogDesc::MAX_BYTES_LIMIT, item.maxBytes) &&
         readResult(r, node, item.result) && r.colour(node, "color", item.textColor) &&
         r.colour(node, "background", item.backColor);
    if (!ok)
      break;
    int password = 0;
    // Read separately: only 0 or 1, and 0 when absent.
    if (!r.integer(node, "password", 0, 1, password)) {
      ok = false;
      break;
    }
    item.password = password != 0;
    // Ids are compared exactly, case included.
    if (!ids.insert(item.id).second) {
      ok = r.fail("control '" + item.id + "' is there twice");
      break;
    }
    desc.items.push_back(std::move(item));
  }
  if (!ok) {
    error = r.error;
    return false;
  }
  // On any failure out stays untouched.
  out = std::move(desc);
  return true;
}

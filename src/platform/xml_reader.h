// XML reader: turns an XML document into a plain element tree (names, attributes in document
// order, child elements, and each element's concatenated text). Used for the language files;
// nothing of the parser library shows through this header.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlElement> children;  // child elements only, in document order
  std::string text;                  // all text inside the element, concatenated, verbatim

  // The attribute's value, or nothing when the element does not carry it.
  std::optional<std::string> Attribute(std::string_view attributeName) const;
};

struct XmlDocument {
  bool ok = false;
  std::string error;  // why parsing failed, with the character offset
  XmlElement root;
};

XmlDocument ParseXml(std::string_view text);

}  // namespace platform

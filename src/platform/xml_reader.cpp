/*
 * Parses UTF-8 text with pugixml and copies the result into plain strings and vectors. ParseXml
 * reports a failed parse first, then Convert walks down from the root element and AppendText
 * gathers the text of each element. The returned tree holds nothing of the parser's memory, so it
 * outlives the parsed document.
 */
#include "platform/xml_reader.h"

#include <pugixml.hpp>

namespace platform {

namespace {

// Goes depth first in document order: "x", then a child holding "y", then "z" gives "xyz".
// Comments and processing instructions add nothing.
void AppendText(const pugi::xml_node& node, std::string& out) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
    else if (child.type() == pugi::node_element) AppendText(child, out);
  }
}

XmlElement Convert(const pugi::xml_node& node) {
  XmlElement element;
  element.name = node.name();
  for (pugi::xml_attribute attribute : node.attributes()) element.attributes.emplace_back(attribute.name(), attribute.value());
  for (pugi::xml_node child : node.children())
    if (child.type() == pugi::node_element) element.children.push_back(Convert(child));
  // Gathered from the whole subtree, so nested text appears again in each ancestor's text.
  AppendText(node, element.text);
  return element;
}

}  // namespace

std::optional<std::string> XmlElement::Attribute(std::string_view attributeName) const {
  for (const auto& [name, value] : attributes)
    if (name == attributeName) return value;
  return std::nullopt;
}

XmlDocument ParseXml(std::string_view text) {
  XmlDocument document;
  pugi::xml_document parsed;
  // Whitespace-only texts are kept: a value is taken verbatim, spaces included.
  pugi::xml_parse_result result =
      parsed.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
  if (!result) {
    document.error = std::string(result.description()) + " at character " + std::to_string(result.offset);
    return document;
  }
  pugi::xml_node root = parsed.document_element();
  if (!root) {
    document.error = "no root element";
    return document;
  }
  document.root = Convert(root);
  document.ok = true;
  return document;
}

}  // namespace platform

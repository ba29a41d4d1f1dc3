// A drawing of a form's layout as SVG: the window with its caption bar and menu bar, each control
// in a plain standard look (a class it does not know as a box with its class and name), and the
// form's components that are not controls in a tray below it. Each control's element carries
// data-component="INDEX" (its index into FormModel::Components()) and data-name="NAME", so that a
// page can tell which component a click is on.
#pragma once

#include <string>
#include <string_view>

#include "preview/form_layout.h"

namespace quarlin {

// The comment that the SVG quarlin writes begins with, after the XML declaration: how the batch
// tells its own outputs from files it did not write.
inline constexpr std::string_view kPreviewSvgMark = "<!-- Made by Quarlin from ";

// The SVG of `layout`; `source` (a file name) goes into its first comment.
std::string FormSvg(const FormLayout& layout, std::string_view source);

// `text` made fit for XML text and attribute values: &, <, >, quotes escaped, control
// characters (which XML 1.0 cannot hold) and broken UTF-8 replaced.
std::string XmlEscape(std::string_view text);

}  // namespace quarlin

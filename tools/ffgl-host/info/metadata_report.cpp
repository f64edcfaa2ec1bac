/*
 * Builds the readable report of a plugin's metadata. It starts with a header line of the name and
 * printable ID, then a block of labelled fields from the info, the extended info, the capabilities
 * and the thumbnail answer. Next comes a parameter table whose column widths are measured from the
 * data, then any "Notes". The helpers in the anonymous namespace turn one parameter into the text
 * of each cell. formatMetadataReport makes two passes over the parameters: the first measures the
 * widths and the second prints. Both passes call defaultText, so the measured width always fits
 * the printed cell.
 */
#include "tools/ffgl-host/info/metadata_report.h"

#include <algorithm>
#include <cstdio>

namespace ffgl_host {

namespace {

// "%g" gives at most six significant digits with no trailing zeros: 1.0 prints as "1", 0.25 as
// "0.25" and 1234567 as "1.23457e+06".
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string padded(const std::string& text, std::size_t width) {
  // Text already at or over the width still gets one space, so neighbouring cells never run
  // together: padded("name", 6) gives "name  " and padded("longname", 6) gives "longname ".
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// Any answer other than 0 or 1 is shown as its number, for example "2", so an unexpected value
// stays visible.
std::string yesNo(std::uint32_t answer) { return answer == 1 ? "yes" : answer == 0 ? "no" : std::to_string(answer); }

// The printable form of the 4 ID bytes; a byte outside ASCII shows as '?'.
std::string printableId(const std::string& id) {
  std::string text = id;
  for (char& c : text) {
    // Control characters and DEL become '?' as well. Whether char is signed or not, a byte of 0x80
    // or above fails one of the two tests.
    if (c < 0x20 || c > 0x7e) c = '?';
  }
  return text;
}

std::string defaultText(const hosting::ParameterInfo& parameter) {
  // A text parameter has no numeric default, so its default text is shown in quotes.
  if (hosting::isTextType(parameter.type)) return "\"" + parameter.defaultText + "\"";
  for (const hosting::ParameterElement& element : parameter.elements) {
    // This is an exact float comparison and the first matching element wins. A default of 1 that
    // equals an element named "On" prints as "1 (On)".
    if (element.value == parameter.defaultValue) return number(parameter.defaultValue) + " (" + element.name + ")";
  }
  return number(parameter.defaultValue);
}

std::string rangeText(const hosting::ParameterInfo& parameter) {
  // An option parameter shows how many elements it has instead of a min..max span.
  if (parameter.type == ffgl::FF_TYPE_OPTION) return std::to_string(parameter.elements.size()) + " options";
  // A text parameter has an empty range cell; the padding this leaves is trimmed off the line
  // later.
  if (hosting::isTextType(parameter.type)) return "";
  return number(parameter.min) + " .. " + number(parameter.max);
}

std::string notes(const hosting::ParameterInfo& parameter) {
  std::string text;
  if (!parameter.visible) text += " (hidden)";
  if (parameter.usage == ffgl::FF_USAGE_FFT) text += " (FFT)";
  return text;
}

std::string optionLine(const hosting::ParameterInfo& parameter) {
  std::string text;
  for (const hosting::ParameterElement& element : parameter.elements) {
    // The separator goes only between entries, giving "0 Off | 1 On".
    text += (text.empty() ? "" : " | ") + number(element.value) + " " + element.name;
  }
  return text;
}

}  // namespace

std::string formatMetadataReport(const std::string& modulePath, const hosting::PluginMetadata& metadata,
                                 const hosting::ThumbnailAnswer& thumbnail) {
  const hosting::PluginInfo& info = metadata.info;
  const hosting::ExtendedInfo& extended = metadata.extended;
  std::string out = info.name + " [" + printableId(info.id) + "]\n";
  // Labels are padded to 13 columns so the values line up; "description", the longest label at 11
  // characters, still gets two spaces.
  const auto field = [&out](const char* label, const std::string& value) {
    out += "  " + padded(label, 13) + value + "\n";
  };
  field("module", modulePath);
  field("type", hosting::pluginTypeName(info.type));
  field("FFGL API", std::to_string(info.apiMajor) + "." + std::to_string(info.apiMinor));
  field("version", std::to_string(extended.versionMajor) + "." + std::to_string(extended.versionMinor));
  field("description", extended.description);
  field("about", extended.about);
  field("inputs", std::to_string(metadata.caps.minimumInputs) + " to " + std::to_string(metadata.caps.maximumInputs));
  field("set time", yesNo(metadata.caps.setTime));
  field("top-left", yesNo(metadata.caps.topLeftOrientation));
  field("thumbnail", hosting::describeThumbnail(thumbnail));

  // The starting widths are the lengths of the headings "name", "group" and "default", so a column
  // is never narrower than its heading.
  std::size_t nameWidth = 4, groupWidth = 5, defaultWidth = 7;
  for (const hosting::ParameterInfo& parameter : metadata.parameters) {
    nameWidth = std::max(nameWidth, parameter.name.size());
    groupWidth = std::max(groupWidth, parameter.group.size());
    defaultWidth = std::max(defaultWidth, defaultText(parameter).size());
  }
  // Two extra characters per measured column leave a gap before the next one.
  nameWidth += 2;
  groupWidth += 2;
  defaultWidth += 2;

  out += "\nParameters (" + std::to_string(metadata.parameters.size()) + ")\n";
  // The "#" and "type" columns are fixed at 4 and 10 characters. A longer type name pushes the
  // rest of its row right by the one space that padded adds.
  out += "  " + padded("#", 4) + padded("name", nameWidth) + padded("type", 10) + padded("group", groupWidth) +
         padded("default", defaultWidth) + "range\n";
  for (const hosting::ParameterInfo& parameter : metadata.parameters) {
    std::string line = "  " + padded(std::to_string(parameter.index), 4) + padded(parameter.name, nameWidth) +
                       padded(hosting::parameterTypeName(parameter.type), 10) + padded(parameter.group, groupWidth) +
                       padded(defaultText(parameter), defaultWidth) + rangeText(parameter) + notes(parameter);
    // Strips the trailing spaces left by padding when the range and notes are empty. The line
    // always begins with the padded index, so it is never all spaces.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line + "\n";
    // Only parameters with elements get this second, indented line.
    if (!parameter.elements.empty()) out += "      options: " + optionLine(parameter) + "\n";
  }
  const std::vector<std::string> rangeNotes = hosting::unansweredRangeNotes(metadata);
  // The heading is printed only when there is at least one note.
  if (!rangeNotes.empty()) out += "\nNotes\n";
  for (const std::string& note : rangeNotes) out += "  " + note + "\n";
  return out;
}

}  // namespace ffgl_host

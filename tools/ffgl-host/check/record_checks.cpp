/*
 * Judges a plugin's information record and parameter table and adds findings to a CheckReport.
 * checkRecordAndTable runs the record check, then one check per parameter, then a check across all
 * names, then the range notes, so findings reach the report in that order. The record and
 * per-parameter checks add a line per problem: failures for an unknown plugin type or a range
 * answered as a stack pointer, warnings for what some hosts mishandle. The range notes are
 * gathered first into two NoteKind lists and only then reported, so that many parameters with the
 * same note become one line.
 */
#include "tools/ffgl-host/check/record_checks.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/hosting/number_text.h"

namespace ffgl_host {

namespace {

// Floats are widened to double for hosting::numberText, which writes every value that appears in a
// finding.
std::string number(float value) { return hosting::numberText(static_cast<double>(value)); }

// For index 2 named Gain this gives: parameter 2 "Gain".
std::string parameterLabel(const hosting::ParameterInfo& parameter) {
  return "parameter " + std::to_string(parameter.index) + " \"" + parameter.name + "\"";
}

// Always adds one Pass line first, e.g. "Blur", FFGL 2.1, its type name, 1 parameter (singular
// only for exactly one), before any warning or failure about the record.
void checkRecord(const hosting::PluginMetadata& metadata, CheckReport& report) {
  const hosting::PluginInfo& info = metadata.info;
  report.add(Outcome::Pass, "\"" + info.name + "\", FFGL " + std::to_string(info.apiMajor) + "." +
                                std::to_string(info.apiMinor) + ", " + hosting::pluginTypeName(info.type) + ", " +
                                std::to_string(metadata.parameters.size()) +
                                (metadata.parameters.size() == 1 ? " parameter" : " parameters"));
  // Any type other than effect, source or mixer is a failure; the pass line above has already
  // named it with pluginTypeName.
  if (info.type != ffgl::FF_EFFECT && info.type != ffgl::FF_SOURCE && info.type != ffgl::FF_MIXER) {
    report.add(Outcome::Failure, "the plugin type is " + std::to_string(info.type) +
                                     ": FFGL 2.x knows effects (0), sources (1) and mixers (2)");
  }
  // Catches bytes above 0x7E whether char is signed (they are negative, below 0x20) or unsigned
  // (above 0x7E).
  if (std::any_of(info.id.begin(), info.id.end(), [](char c) { return c < 0x20 || c > 0x7e; })) {
    report.add(Outcome::Warning, "the 4-byte ID is not printable text: hosts show and store it as text");
  }
  if (info.name.empty()) report.add(Outcome::Warning, "the plugin name is empty");
  const hosting::PluginCaps& caps = metadata.caps;
  // Warns when the input count expected for this plugin falls outside the caps' range, e.g. caps 1
  // to 1 with 2 inputs; both bounds are inclusive.
  const std::uint32_t inputs = hosting::inputCountFor(metadata);
  if (caps.minimumInputs > inputs || caps.maximumInputs < inputs) {
    report.add(Outcome::Warning, "a " + hosting::pluginTypeName(info.type) + " takes " + std::to_string(inputs) +
                                     " inputs, but it asks for " + std::to_string(caps.minimumInputs) + " to " +
                                     std::to_string(caps.maximumInputs));
  }
}

// Hosts that copy 16 characters of a name can neither show, set nor save two
// parameters apart whose names agree that far.
void checkNamesApart(const std::vector<hosting::ParameterInfo>& parameters, CheckReport& report) {
  // Maps each 16-character prefix to the first parameter that had it, so with three matching names
  // both warnings name that first parameter.
  std::map<std::string, const hosting::ParameterInfo*> seen;
  for (const hosting::ParameterInfo& parameter : parameters) {
    // A name shorter than kHostNameLength is kept whole, so two identical short names also collide
    // here.
    const std::string shown = parameter.name.substr(0, kHostNameLength);
    const auto [first, added] = seen.emplace(shown, &parameter);
    if (added) continue;
    report.add(Outcome::Warning, parameterLabel(parameter) + " and " + parameterLabel(*first->second) +
                                     " agree in their first " + std::to_string(kHostNameLength) +
                                     " characters: hosts that copy " + std::to_string(kHostNameLength) +
                                     " show both as \"" + shown + "\"");
  }
}

// Inclusive at both ends, and true for an option with no elements, which checkParameter warns
// about already.
bool rangeCoversElements(const hosting::ParameterInfo& parameter) {
  return std::all_of(parameter.elements.begin(), parameter.elements.end(), [&](const hosting::ParameterElement& e) {
    return e.value >= parameter.min && e.value <= parameter.max;
  });
}

// Lowest and highest element value by value, not by element order; "none" when there are no
// elements.
std::string elementValues(const hosting::ParameterInfo& parameter) {
  if (parameter.elements.empty()) return "none";
  auto [low, high] = std::minmax_element(
      parameter.elements.begin(), parameter.elements.end(),
      [](const hosting::ParameterElement& a, const hosting::ParameterElement& b) { return a.value < b.value; });
  return number(low->value) + " to " + number(high->value);
}

void checkParameter(const hosting::ParameterInfo& parameter, CheckReport& report) {
  if (parameter.name.empty()) report.add(Outcome::Warning, parameterLabel(parameter) + " has no name");
  // A non-null rangeOnStack is the address code 41 answered, printed in hex in the failure.
  if (parameter.rangeOnStack) {
    char pointer[32];
    std::snprintf(pointer, sizeof pointer, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(parameter.rangeOnStack));
    report.add(Outcome::Failure, parameterLabel(parameter) + ": code 41 answers " + pointer +
                                     ", a pointer into the stack of its own call (a local variable, gone when it "
                                     "returns), where it should fill the host's range and answer FF_SUCCESS");
  }
  // An unterminated name gets only this warning; the length warning below is given only for a
  // terminated name.
  if (parameter.nameEnd == hosting::NameEnd::Unterminated) {
    report.add(Outcome::Warning, parameterLabel(parameter) + ": code 5 answers " + std::to_string(kHostNameLength) +
                                     " characters with no terminating NUL; hosts that read up to a NUL read past "
                                     "the name");
  } else if (parameter.name.size() > kHostNameLength) {
    report.add(Outcome::Warning, parameterLabel(parameter) + " is " + std::to_string(parameter.name.size()) +
                                     " characters long: hosts that copy " + std::to_string(kHostNameLength) +
                                     " show \"" + parameter.name.substr(0, kHostNameLength) + "\"");
  }
  // Options are judged by their elements and text types by nothing here; for numeric types a
  // minimum above the maximum is reported instead of the default, as no default can lie in such a
  // range (min 1, max 0).
  if (parameter.type == ffgl::FF_TYPE_OPTION) {
    if (parameter.elements.empty())
      report.add(Outcome::Warning, parameterLabel(parameter) + " is an option with no elements");
  } else if (!hosting::isTextType(parameter.type)) {
    if (parameter.min > parameter.max) {
      report.add(Outcome::Warning, parameterLabel(parameter) + " has a range whose minimum " + number(parameter.min) +
                                       " is above its maximum " + number(parameter.max));
    } else if (parameter.defaultValue < parameter.min || parameter.defaultValue > parameter.max) {
      report.add(Outcome::Warning, parameterLabel(parameter) + " has the default " + number(parameter.defaultValue) +
                                       " outside its range " + number(parameter.min) + " to " + number(parameter.max));
    }
  }
}

// Notes of one kind on several parameters: a line each while they are few, one
// line with the count and the first few when many (an older plugin with 160
// sliders has 160 of them).
struct NoteKind {
  // Full sentence for each note, used while there are at most three.
  std::vector<std::string> lines;   // one per parameter
  std::vector<std::string> labels;  // the parameter each is about, with what differs
};

// With at most three notes each becomes its own line with `why` appended, and none adds nothing;
// with five the single line reads "5 many: a, b, c and 2 more why".
void reportNotes(const NoteKind& notes, const std::string& many, const std::string& why, CheckReport& report) {
  constexpr std::size_t kLinesEach = 3;
  if (notes.lines.size() <= kLinesEach) {
    for (const std::string& line : notes.lines) report.add(Outcome::Information, line + " " + why);
    return;
  }
  std::string first;
  // lines and labels are always pushed together, so labels holds at least kLinesEach entries here.
  for (std::size_t i = 0; i < kLinesEach; ++i) first += (i ? ", " : "") + notes.labels[i];
  report.add(Outcome::Information, std::to_string(notes.lines.size()) + " " + many + ": " + first + " and " +
                                       std::to_string(notes.lines.size() - kLinesEach) + " more " + why);
}

void noteRanges(const hosting::PluginMetadata& metadata, CheckReport& report) {
  NoteKind options, unanswered;
  for (const hosting::ParameterInfo& parameter : metadata.parameters) {
    // Only options with elements outside the published range are noted; an empty option passes
    // rangeCoversElements and is not repeated here.
    if (parameter.type == ffgl::FF_TYPE_OPTION && !rangeCoversElements(parameter)) {
      options.lines.push_back(parameterLabel(parameter) + " publishes the range " + number(parameter.min) + " to " +
                              number(parameter.max) + " but its elements' values run " + elementValues(parameter));
      options.labels.push_back(parameterLabel(parameter) + " (" + number(parameter.min) + " to " +
                               number(parameter.max) + ", elements " + elementValues(parameter) + ")");
    }
  }
  // The i-th note is paired with the i-th parameter that has no answered range, no stack pointer
  // and a non-text type; if fewer parameters match than there are notes, the notes left over are
  // not reported.
  const std::vector<std::string> notes = hosting::unansweredRangeNotes(metadata);
  for (const hosting::ParameterInfo& parameter : metadata.parameters) {
    // Stops taking parameters once every note has one, so lines never outnumber notes.
    if (unanswered.lines.size() == notes.size()) break;
    // A stack-pointer range is already a failure from checkParameter and text types have no range,
    // so neither gets this note.
    if (!parameter.rangeAnswered && !parameter.rangeOnStack && !hosting::isTextType(parameter.type)) {
      unanswered.lines.push_back(notes[unanswered.lines.size()]);
      unanswered.labels.push_back(parameterLabel(parameter));
    }
  }
  // Each reportNotes call adds nothing when its list is empty.
  reportNotes(options, "option parameters publish a range their elements' values run outside",
              "(SDKs commonly publish 0 to 1 for options; hosts send the elements' values)", report);
  reportNotes(unanswered, "parameters have no range from code 41, each taken as 0 to 1",
              "(SDKs before mid-2019 have no code 41)", report);
}

}  // namespace

// The report receives record findings, then every parameter's own findings, then name collisions,
// then range notes.
void checkRecordAndTable(const hosting::PluginMetadata& metadata, CheckReport& report) {
  checkRecord(metadata, report);
  for (const hosting::ParameterInfo& parameter : metadata.parameters) checkParameter(parameter, report);
  checkNamesApart(metadata.parameters, report);
  noteRanges(metadata, report);
}

}  // namespace ffgl_host

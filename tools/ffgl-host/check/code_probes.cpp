/*
 * Calls every plugMain code in the table, each in a child process, with no instance or with a
 * deleted one, and judges whether a host making that call would hang, crash or be given a bad
 * answer. probeCodes picks target parameters from the metadata, builds one isolated request per
 * code and stops starting calls when the budget runs low. In the child, serveCodeProbe rebuilds
 * the targets from the request's words and runs probe, which calls as a host would and says each
 * step as a line. judge then finds those lines by their prefixes, so the texts said in probe and
 * the prefixes judge looks for must stay in step.
 */
#include "tools/ffgl-host/check/code_probes.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "tools/ffgl-host/check/isolated_call.h"
#include "tools/hosting/ffgl_values.h"
#include "tools/hosting/plugin_thumbnail.h"

namespace ffgl_host {

namespace {

using ffgl::FFUInt32;

// Who the code belongs to, as 2.x hosts and SDKs treat it.
enum class Scope { Global, Instance, Retired, Unassigned };

// What the answer is: a value to keep, a text (NULL or NUL-terminated), or one of
// the two records read through their pointers.
enum class Answer { Value, Text, InfoRecord, ExtendedRecord };

// One row per probed code: its number, the name used in the report, whose code it is, and how its
// answer is read.
struct CodeSpec {
  FFUInt32 code;
  const char* name;
  Scope scope;
  Answer answer;
};

// The table is searched in order by findCode, so the first row for a code wins. Codes 52 and 1000
// are probed as unassigned. Retired rows draw a warning unless they answer FF_FAIL.
constexpr CodeSpec kCodes[] = {
    {0, "FF_GET_INFO", Scope::Global, Answer::InfoRecord},
    {1, "FF_INITIALISE", Scope::Retired, Answer::Value},
    {2, "FF_DEINITIALISE", Scope::Global, Answer::Value},
    {3, "FF_PROCESSFRAME", Scope::Retired, Answer::Value},
    {4, "FF_GET_NUM_PARAMETERS", Scope::Global, Answer::Value},
    {5, "FF_GET_PARAMETER_NAME", Scope::Global, Answer::Text},
    {6, "FF_GET_PARAMETER_DEFAULT", Scope::Global, Answer::Value},
    {7, "FF_GET_PARAMETER_DISPLAY", Scope::Instance, Answer::Text},
    {8, "FF_SET_PARAMETER", Scope::Instance, Answer::Value},
    {9, "FF_GET_PARAMETER", Scope::Instance, Answer::Value},
    {10, "FF_GET_PLUGIN_CAPS", Scope::Global, Answer::Value},
    {11, "FF_INSTANTIATE", Scope::Retired, Answer::Value},
    {12, "FF_DEINSTANTIATE", Scope::Retired, Answer::Value},
    {13, "FF_GET_EXTENDED_INFO", Scope::Global, Answer::ExtendedRecord},
    {14, "FF_PROCESSFRAMECOPY", Scope::Retired, Answer::Value},
    {15, "FF_GET_PARAMETER_TYPE", Scope::Global, Answer::Value},
    {16, "FF_GET_INPUT_STATUS", Scope::Instance, Answer::Value},
    {17, "FF_PROCESS_OPENGL", Scope::Instance, Answer::Value},
    // 18, FF_INSTANTIATE_GL, needs the host's GL context: the frame checks make it.
    {19, "FF_DEINSTANTIATE_GL", Scope::Instance, Answer::Value},
    {20, "FF_SET_TIME", Scope::Instance, Answer::Value},
    {21, "FF_CONNECT", Scope::Instance, Answer::Value},
    {22, "FF_DISCONNECT", Scope::Instance, Answer::Value},
    {23, "FF_RESIZE", Scope::Instance, Answer::Value},
    {24, "(unassigned)", Scope::Unassigned, Answer::Value},
    {25, "(unassigned)", Scope::Unassigned, Answer::Value},
    {26, "(unassigned)", Scope::Unassigned, Answer::Value},
    {27, "(unassigned)", Scope::Unassigned, Answer::Value},
    {28, "(unassigned)", Scope::Unassigned, Answer::Value},
    {29, "(unassigned)", Scope::Unassigned, Answer::Value},
    {30, "(unassigned)", Scope::Unassigned, Answer::Value},
    {31, "FF_GET_NUM_PARAMETER_ELEMENTS", Scope::Global, Answer::Value},
    {32, "FF_GET_PARAMETER_USAGE", Scope::Global, Answer::Value},
    {33, "FF_GET_PLUGIN_SHORT_NAME", Scope::Global, Answer::Text},
    {34, "FF_INITIALISE_V2", Scope::Global, Answer::Value},
    {35, "FF_GET_PARAMETER_ELEMENT_NAME", Scope::Global, Answer::Text},
    {36, "FF_GET_PARAMETER_ELEMENT_VALUE", Scope::Global, Answer::Value},
    {37, "FF_SET_PARAMETER_ELEMENT_VALUE", Scope::Instance, Answer::Value},
    {38, "FF_SET_BEATINFO", Scope::Instance, Answer::Value},
    {39, "FF_SET_HOSTINFO", Scope::Instance, Answer::Value},
    {40, "FF_SET_SAMPLERATE", Scope::Instance, Answer::Value},
    {41, "FF_GET_RANGE", Scope::Global, Answer::Value},
    {42, "FF_GET_THUMBNAIL", Scope::Global, Answer::Value},
    {43, "FF_GET_NUM_FILE_PARAMETER_EXTENSIONS", Scope::Global, Answer::Value},
    {44, "FF_GET_FILE_PARAMETER_EXTENSION", Scope::Global, Answer::Text},
    {45, "FF_GET_PRAMETER_VISIBILITY", Scope::Global, Answer::Value},
    {46, "FF_GET_PARAMETER_EVENTS", Scope::Instance, Answer::Value},
    {47, "FF_GET_NUM_ELEMENT_SEPARATORS", Scope::Global, Answer::Value},
    {48, "FF_GET_SEPARATOR_ELEMENT_INDEX", Scope::Global, Answer::Value},
    {49, "FF_ENABLE_PLUGIN_CAP", Scope::Instance, Answer::Value},
    {50, "FF_GET_PARAM_GROUP", Scope::Global, Answer::Value},
    {51, "FF_GET_PARAM_DISPLAY_NAME", Scope::Instance, Answer::Value},
    {52, "(unassigned)", Scope::Unassigned, Answer::Value},
    {1000, "(unassigned)", Scope::Unassigned, Answer::Value},
};

// Each call gets the whole hang limit, whatever is left of the budget: a call that
// has started is judged, never cut short.
constexpr int kProbeTimeoutMilliseconds = static_cast<int>(kHangSeconds * 1000);
// readText searches this many bytes for a NUL before calling a text unterminated.
constexpr std::size_t kLongestText = 4096;

// The parameters a describing host would ask about: the first of each kind, so
// that the codes whose answer depends on the kind are asked where it matters.
struct ProbeTargets {
  // findTargets never changes this, so the codes asked about "any" parameter always ask about
  // index 0.
  FFUInt32 any = 0;
  FFUInt32 text = 0;  // a text or file parameter, else `any`
  FFUInt32 option = 0;
  FFUInt32 file = 0;
  // When false, `text` is just 0, and answerOf reads the default and the value as plain values
  // rather than texts.
  bool textIsText = false;
  bool hasFile = false;
};

// Only the first parameter of each kind is kept. A kind that is absent leaves its index at 0 and
// its flag false.
ProbeTargets findTargets(const hosting::PluginMetadata& metadata) {
  ProbeTargets targets;
  bool haveOption = false;
  for (const hosting::ParameterInfo& parameter : metadata.parameters) {
    if (!targets.textIsText && hosting::isTextType(parameter.type)) {
      targets.text = parameter.index;
      targets.textIsText = true;
    }
    if (!haveOption && parameter.type == ffgl::FF_TYPE_OPTION) {
      targets.option = parameter.index;
      haveOption = true;
    }
    if (!targets.hasFile && parameter.type == ffgl::FF_TYPE_FILE) {
      targets.file = parameter.index;
      targets.hasFile = true;
    }
  }
  return targets;
}

// The targets as the words of an isolated request, and back.
std::vector<std::string> targetWords(const ProbeTargets& t) {
  // These are six words in the order targetsFromWords reads them back: the four indices, then the
  // two flags as "1" or "0".
  return {std::to_string(t.any),  std::to_string(t.text),   std::to_string(t.option),
          std::to_string(t.file), t.textIsText ? "1" : "0", t.hasFile ? "1" : "0"};
}

// Words past the end read as 0, and strtoul gives 0 for text that is not a number, so a short or
// garbled request yields zero indices and false flags rather than an error.
ProbeTargets targetsFromWords(const std::vector<std::string>& words, std::size_t first) {
  const auto at = [&](std::size_t i) {
    return first + i < words.size() ? static_cast<FFUInt32>(std::strtoul(words[first + i].c_str(), nullptr, 10)) : 0u;
  };
  return {at(0), at(1), at(2), at(3), at(4) != 0, at(5) != 0};
}

// For example, FF_GET_PARAMETER_DEFAULT is a Value in the table, but when a text parameter exists
// it is asked about that parameter (callAsHost) and its answer is read as a text.
Answer answerOf(const CodeSpec& spec, const ProbeTargets& targets) {
  // The default and the value of a text parameter are texts.
  if ((spec.code == ffgl::FF_GET_PARAMETER_DEFAULT || spec.code == ffgl::FF_GET_PARAMETER) && targets.textIsText) {
    return Answer::Text;
  }
  return spec.answer;
}

// The call with the input a well-behaved host passes for this code.
ffgl::FFMixed callAsHost(const hosting::PluginModule& module, FFUInt32 code, ffgl::FFInstanceID instance,
                         const ProbeTargets& targets) {
  using hosting::mixedFloat;
  // The buffer holds 257 bytes while maxToWrite is 256, so one byte stays free after the most the
  // plugin is told it may write. It is declared outside the switch so it outlives the call.
  std::array<char, 257> buffer{};
  switch (code) {
    case ffgl::FF_GET_PARAMETER_NAME:
    case ffgl::FF_GET_PARAMETER_DISPLAY:
    case ffgl::FF_GET_PARAMETER_TYPE:
    case ffgl::FF_GET_NUM_PARAMETER_ELEMENTS:
    case ffgl::FF_GET_PARAMETER_USAGE:
    case ffgl::FF_GET_PRAMETER_VISIBILITY:
    case ffgl::FF_GET_NUM_ELEMENT_SEPARATORS:
      // The element count is asked of the first option parameter, and the other codes in this
      // group of the parameter at index `any`.
      return module.callUInt(code, code == ffgl::FF_GET_NUM_PARAMETER_ELEMENTS ? targets.option : targets.any,
                             instance);
    case ffgl::FF_GET_PARAMETER_DEFAULT:
    case ffgl::FF_GET_PARAMETER:
      // These two use the text target, so that a text answer is read as one wherever a text
      // parameter exists.
      return module.callUInt(code, targets.text, instance);
    case ffgl::FF_GET_NUM_FILE_PARAMETER_EXTENSIONS:
      return module.callUInt(code, targets.file, instance);
    case ffgl::FF_GET_PLUGIN_CAPS:
      return module.callUInt(code, ffgl::FF_CAP_SET_TIME, instance);
    case ffgl::FF_ENABLE_PLUGIN_CAP:
      return module.callUInt(code, ffgl::FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, instance);
    case ffgl::FF_SET_SAMPLERATE:
      return module.callUInt(code, 48000, instance);
    case ffgl::FF_SET_PARAMETER: {
      ffgl::SetParameterStruct change{};
      change.ParameterNumber = targets.any;
      change.NewParameterValue = mixedFloat(0.5f);
      return module.callPointer(code, &change, instance);
    }
    case ffgl::FF_PROCESS_OPENGL: {
      ffgl::ProcessOpenGLStruct frame{};
      // A zeroed frame record, with no textures and no host framebuffer, is passed while there is
      // no live instance.
      return module.callPointer(code, &frame, instance);
    }
    case ffgl::FF_SET_TIME: {
      // Each pointer argument refers to a local that lives until the call returns.
      const double seconds = 1.0;
      return module.callPointer(code, &seconds, instance);
    }
    case ffgl::FF_RESIZE: {
      const ffgl::FFGLViewportStruct viewport{0, 0, 64, 36};
      return module.callPointer(code, &viewport, instance);
    }
    case ffgl::FF_GET_PARAMETER_ELEMENT_NAME:
    case ffgl::FF_GET_PARAMETER_ELEMENT_VALUE: {
      const ffgl::GetParameterElementNameStruct query{targets.option, 0};
      return module.callPointer(code, &query, instance);
    }
    case ffgl::FF_SET_PARAMETER_ELEMENT_VALUE: {
      ffgl::SetParameterElementValueStruct change{};
      change.ParameterNumber = targets.any;
      change.NewParameterValue = mixedFloat(0.5f);
      return module.callPointer(code, &change, instance);
    }
    case ffgl::FF_SET_BEATINFO: {
      const ffgl::SetBeatinfoStruct beat{120.0f, 0.0f};
      return module.callPointer(code, &beat, instance);
    }
    case ffgl::FF_SET_HOSTINFO: {
      // The host name and version given to the plugin here are the strings "ffgl-host" and
      // "check".
      const ffgl::SetHostinfoStruct host{"ffgl-host", "check"};
      return module.callPointer(code, &host, instance);
    }
    case ffgl::FF_GET_RANGE: {
      ffgl::GetRangeStruct range{};
      range.parameterNumber = targets.any;
      return module.callPointer(code, &range, instance);
    }
    case ffgl::FF_GET_THUMBNAIL: {
      ffgl::GetThumbnailStruct thumbnail{};
      return module.callPointer(code, &thumbnail, instance);
    }
    case ffgl::FF_GET_FILE_PARAMETER_EXTENSION: {
      const ffgl::GetFileParameterExtensionStruct query{targets.file, 0};
      return module.callPointer(code, &query, instance);
    }
    case ffgl::FF_GET_PARAMETER_EVENTS: {
      ffgl::GetParamEventsStruct query{};
      return module.callPointer(code, &query, instance);
    }
    case ffgl::FF_GET_SEPARATOR_ELEMENT_INDEX: {
      const ffgl::GetSeparatorElementIndexStruct query{targets.option, 0};
      return module.callPointer(code, &query, instance);
    }
    case ffgl::FF_GET_PARAM_GROUP:
    case ffgl::FF_GET_PARAM_DISPLAY_NAME: {
      ffgl::GetStringStruct query{};
      query.parameterNumber = targets.any;
      query.stringBuffer.address = buffer.data();
      query.stringBuffer.maxToWrite = static_cast<FFUInt32>(buffer.size() - 1);
      return module.callPointer(code, &query, instance);
    }
    default:
      // Codes without a case, the retired and unassigned ones among them, are called with 0 as
      // input.
      return module.callUInt(code, 0, instance);
  }
}

// The pointer is written as lowercase hex after "0x". A null pointer gives "0x0", the text judge
// compares against for the information record.
std::string hex(const void* pointer) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(pointer));
  return text;
}

// A text as a host reads it, quoted, or "unterminated"; a crash while reading is
// the answer's fault.
std::string readText(const char* text) {
  const void* end = std::memchr(text, '\0', kLongestText);
  if (!end) return "unterminated";
  std::string quoted = "\"";
  // Any byte outside 0x20 to 0x7e becomes '?', whether char is signed or not.
  for (const char* c = text; c != end; ++c) quoted += (*c >= 0x20 && *c < 0x7f) ? *c : '?';
  return quoted + "\"";
}

bool looksLikeFail(ffgl::FFMixed answer) { return hosting::isFail(answer); }

// Runs in the child: the call, then the reading a host would do. Each step is
// said before the next, so that the parent knows where a crash happened.
void probe(const hosting::PluginModule& module, FFUInt32 code, Answer answer, ffgl::FFInstanceID instance,
           const ProbeTargets& targets, const SayFunction& say) {
  const ffgl::FFMixed result = callAsHost(module, code, instance, targets);
  // This is said before anything is read, so the parent can tell a crash inside the call from a
  // crash while reading its answer. The line carries both the pointer view and the 32-bit view of
  // the answer.
  say("answer " + hex(result.PointerValue) + " " + std::to_string(result.UIntValue));
  // Only the no-instance probe reads a thumbnail. With a deleted instance, code 42 is judged like
  // any value.
  if (code == ffgl::FF_GET_THUMBNAIL && !instance) {
    // A host that is given a size asks again with a buffer of that size: the
    // picture, read with a guard after the buffer for a plugin that writes more.
    const hosting::ThumbnailAnswer thumbnail = hosting::readThumbnail(module);
    say("thumbnail " + hosting::describeThumbnail(thumbnail));
    const std::string fault = hosting::thumbnailFault(thumbnail);
    if (!fault.empty()) say("thumbnail-fault " + fault);
    if (hosting::failedWithASize(thumbnail)) say("thumbnail-sized-fail");
    return;
  }
  // Values, null pointers and FF_FAIL answers are never dereferenced.
  if (answer == Answer::Value || result.PointerValue == nullptr || looksLikeFail(result)) return;
  const auto* bytes = static_cast<const char*>(result.PointerValue);
  switch (answer) {
    case Answer::Text:
      say("text " + readText(bytes));
      break;
    case Answer::InfoRecord: {
      ffgl::PluginInfoStruct record;
      // Copying the whole record touches every byte a host would read, so a bad pointer crashes
      // here, after "answer" was already said.
      std::memcpy(&record, bytes, sizeof record);
      say("record");
      break;
    }
    case Answer::ExtendedRecord: {
      ffgl::PluginExtendedInfoStruct record;
      std::memcpy(&record, bytes, sizeof record);
      // Null texts are reported as NULL and not read.
      say("description " + (record.Description ? readText(record.Description) : std::string("NULL")));
      say("about " + (record.About ? readText(record.About) : std::string("NULL")));
      break;
    }
    case Answer::Value:
      break;
  }
}

// Returns null for codes absent from the table, such as 18. serveCodeProbe then says nothing at
// all.
const CodeSpec* findCode(FFUInt32 code) {
  for (const CodeSpec& spec : kCodes) {
    if (spec.code == code) return &spec;
  }
  return nullptr;
}

struct ProbeVerdict {
  Outcome outcome = Outcome::Pass;
  std::string problem;  // for warnings and failures
  std::string answer;   // what was answered, for the verbose list
};

// Returns the first line of `said` that begins with `prefix`, or an empty string. "thumbnail "
// does not match "thumbnail-fault ..." lines, since they differ at the tenth character.
std::string lineStarting(const std::string& said, const std::string& prefix) {
  std::size_t start = 0;
  while (start < said.size()) {
    const std::size_t end = said.find('\n', start);
    const std::string line = said.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) return line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return {};
}

ProbeVerdict judge(const CodeSpec& spec, Answer answer, const IsolatedResult& run, int timeoutMilliseconds) {
  ProbeVerdict verdict;
  const std::string answered = lineStarting(run.said, "answer ");
  // Keeps the field after "answer " up to the next space, which is the hex pointer. For example,
  // "answer 0x1f 31" gives "0x1f".
  verdict.answer = answered.empty() ? "" : answered.substr(7, answered.find(' ', 7) - 7);
  // A hang or a crash is decided first and overrides anything else the child said.
  if (run.end == IsolatedResult::End::TimedOut) {
    verdict.outcome = Outcome::Failure;
    // If an answer was said, the hang came after the call returned. If not, the call itself never
    // returned.
    verdict.problem = answered.empty() ? "hangs (no answer in " + secondsText(timeoutMilliseconds / 1000.0, 1) + " s)"
                                       : "answers but then hangs";
    return verdict;
  }
  if (run.end == IsolatedResult::End::Crashed) {
    verdict.outcome = Outcome::Failure;
    // A crash after "answer" means the call returned and reading its result is what crashed.
    verdict.problem = answered.empty()
                          ? "crashes the host (" + run.how + ")"
                          : "answers " + verdict.answer + ", which a host reading it crashes on (" + run.how + ")";
    return verdict;
  }
  // A thumbnail fault is a failure and is checked before the sized-fail warning.
  if (const std::string fault = lineStarting(run.said, "thumbnail-fault "); !fault.empty()) {
    verdict.outcome = Outcome::Failure;
    verdict.problem = "its thumbnail: " + fault.substr(16);
    return verdict;
  }
  if (!lineStarting(run.said, "thumbnail-sized-fail").empty()) {
    verdict.outcome = Outcome::Warning;
    verdict.problem = "answers FF_FAIL (no thumbnail) yet leaves a size in the record, where FFGL leaves 0 x 0";
    return verdict;
  }
  if (const std::string thumbnail = lineStarting(run.said, "thumbnail "); !thumbnail.empty()) {
    verdict.answer += " (" + thumbnail + ")";
  }
  // The last field is the 32-bit view of the answer, and 4294967295 is the FF_FAIL value as the
  // messages below name it. The length test requires something after "answer ".
  const bool failAnswer = answered.size() > 7 && answered.substr(answered.rfind(' ') + 1) == "4294967295";
  if (answer == Answer::Text || answer == Answer::InfoRecord || answer == Answer::ExtendedRecord) {
    // Instance codes may answer FF_FAIL where a pointer is due, since they were called without a
    // live instance. For any other scope this fails.
    if (failAnswer && spec.scope != Scope::Instance) {
      verdict.outcome = Outcome::Failure;
      verdict.problem = "answers " + verdict.answer +
                        " (FF_FAIL) where NULL or a pointer is due: a host reading it as a pointer crashes";
      return verdict;
    }
    // For FF_GET_INFO a null pointer also fails: a host needs this record.
    if (answer == Answer::InfoRecord && (failAnswer || verdict.answer == "0x0")) {
      verdict.outcome = Outcome::Failure;
      verdict.problem = "gives no information record";
      return verdict;
    }
    // Each text line the child said is added to the verbose answer, and an unterminated one fails
    // the code.
    for (const char* prefix : {"text ", "description ", "about "}) {
      const std::string line = lineStarting(run.said, prefix);
      if (line == prefix + std::string("unterminated")) {
        verdict.outcome = Outcome::Failure;
        verdict.problem = "answers a text with no NUL in its first " + std::to_string(kLongestText) + " bytes";
        return verdict;
      }
      if (!line.empty()) verdict.answer += " " + line;
    }
  }
  // Retired codes get a warning for any answer other than FF_FAIL. Unassigned codes are never
  // warned about here.
  if (spec.scope == Scope::Retired && !failAnswer) {
    verdict.outcome = Outcome::Warning;
    verdict.problem =
        "answers " + verdict.answer + " to a retired code: FF_FAIL tells FFGL 1.x hosts to leave the module";
  }
  return verdict;
}

std::string codeLabel(const CodeSpec& spec) { return "code " + std::to_string(spec.code) + " " + spec.name; }

// Whether a describing host would make this call at all.
bool asked(const CodeSpec& spec, const ProbeTargets& targets) {
  // File extensions exist only for file parameters: SDKs before them, and every
  // SDK for other parameters, answer FF_FAIL where a text pointer is due.
  return spec.code != ffgl::FF_GET_FILE_PARAMETER_EXTENSION || targets.hasFile;
}

}  // namespace

// The words are "code", the code number, the instance kind, then the targets from word 3 on. The
// instance itself arrives separately. Too few words or an unknown code leave the child silent, so
// judge finds no answer line.
void serveCodeProbe(const hosting::PluginModule& module, const std::vector<std::string>& words,
                    ffgl::FFInstanceID instance, const SayFunction& say) {
  // words: "code" CODE INSTANCE-KIND TARGETS...
  if (words.size() < 3) return;
  const CodeSpec* spec = findCode(static_cast<FFUInt32>(std::strtoul(words[1].c_str(), nullptr, 10)));
  if (!spec) return;
  const ProbeTargets targets = targetsFromWords(words, 3);
  probe(module, spec->code, answerOf(*spec, targets), instance, targets, say);
}

void probeCodes(const hosting::PluginModule& module, const hosting::PluginMetadata& metadata,
                const ProbeInstance& instance, const TimeBudget& budget, bool verbose, CheckReport& report) {
  // Less than this left of the budget, and no further call is started: a call that
  // then hangs is judged at the hang limit this long before the checker ends the
  // worker (at the budget and the hang limit, counted from the worker's start).
  constexpr double kLeastSecondsLeft = 1.0;
  const ProbeTargets targets = findTargets(metadata);
  // `deleted` is callable only in the deleted-instance run, so its presence chooses the run.
  const bool deleted = static_cast<bool>(instance.deleted);
  const std::string label = deleted ? "with a deleted instance" : "with no instance";
  int calls = 0, failures = 0, skipped = 0;
  for (const CodeSpec& spec : kCodes) {
    if (!asked(spec, targets)) {
      ++skipped;
      if (verbose) report.note("        " + codeLabel(spec) + " " + label + ": not asked (no file parameter)");
      continue;
    }
    // The budget is checked only between calls. A call that has started always runs to its answer
    // or to the hang limit.
    if (budget.left() < kLeastSecondsLeft) {
      report.add(Outcome::Information, "cut short at " + codeLabel(spec) + ": the time budget (--seconds) is spent");
      break;
    }
    // The third word, "stale" or "none", names the instance kind, and the targets follow it.
    IsolatedRequest request{module.path(), {"code", std::to_string(spec.code), deleted ? "stale" : "none"}, &module};
    for (std::string& word : targetWords(targets)) request.words.push_back(std::move(word));
    // When the child shares the checker's memory, a fresh deleted instance is made for each call.
    // A null one ends the run with a note.
    if (deleted && childSharesCheckerMemory() && !(request.deleted = instance.deleted())) {
      report.add(Outcome::Information, "stopped at " + codeLabel(spec) + ": the module gave no instance to delete");
      break;
    }
    const IsolatedResult run = runIsolated(request, kProbeTimeoutMilliseconds);
    ++calls;
    // answerOf is applied again here, so the reading judged matches the one the child did.
    const ProbeVerdict verdict = judge(spec, answerOf(spec, targets), run, kProbeTimeoutMilliseconds);
    if (verdict.outcome != Outcome::Pass) {
      // Only failures are counted. Warnings are reported but still allow the closing pass line.
      failures += verdict.outcome == Outcome::Failure;
      report.add(verdict.outcome, codeLabel(spec) + " " + label + ": " + verdict.problem, run.printed);
    } else if (verbose) {
      report.note("        " + codeLabel(spec) + " " + label + ": " + verdict.answer);
    }
  }
  // The pass line needs at least one call made and no failure. A run cut short before its first
  // call says nothing here.
  if (failures == 0 && calls > 0) {
    // The note names code 44 because `asked` skips only FF_GET_FILE_PARAMETER_EXTENSION.
    report.add(Outcome::Pass, std::to_string(calls) + " codes " + label + ", each in a child process" +
                                  (skipped ? " (code 44 not asked: no file parameter)" : "") +
                                  ": no crash, no hang, every pointer due readable");
  }
}

}  // namespace ffgl_host
